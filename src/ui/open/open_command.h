// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <utility>

class QWidget;

#include "batch/log_decoder.h"
#include "ui/common/batch_model.h"
#include "ui/common/batch_worker.h"
#include "ui/common/open_history.h"
#include "ui/common/window_view.h"

namespace oribi2::ui {

// What the open-file dialog gave.
struct FileChoice {
  enum class Outcome { kFilesChosen, kCancelled, kTooLong, kFailed };
  Outcome outcome = Outcome::kCancelled;
  // For kFilesChosen: one full path, or the folder followed by the names, each separated from
  // the next by one NUL. A name may hold folders below the folder.
  QString names;
};

// The open-file dialog; tests put a fake in its place.
class FileDialog {
 public:
  virtual ~FileDialog() = default;
  virtual FileChoice Choose() = 0;
};

// A dialog that always gives the same choice: for tools and tests that open logs without a
// user.
class FixedFileDialog : public FileDialog {
 public:
  explicit FixedFileDialog(FileChoice choice = {}) : choice_(std::move(choice)) {}
  // One chosen file.
  explicit FixedFileDialog(const QString& path)
      : choice_{FileChoice::Outcome::kFilesChosen, path} {}
  FileChoice Choose() override { return choice_; }
  void Set(FileChoice choice) { choice_ = std::move(choice); }

 private:
  FileChoice choice_;
};

inline constexpr int kNameBufferSize = 2048;

// "file: what failed: reason", for the status line.
QString FailureText(const RunFailure& failure);

// "Decoding log 2 of 5: 37% read": the log's place in the batch and the share of its bytes
// read (none while its size is not known).
QString ProgressText(qsizetype log, qsizetype logs, std::int64_t bytes_read, std::int64_t log_size);

// The names as a file-name buffer of kNameBufferSize characters would hold them: one path as it
// is, several as their common folder and the names relative to it, each ended by a NUL, with a
// final NUL. A result longer than the buffer is kTooLong.
FileChoice ChoiceFromPaths(const QStringList& paths);

// The names typed into the dialog's name field, each as a path in `folder` unless it is one
// already: one name as it is, or several each in double quotes.
QStringList TypedNames(const QString& line, const QString& folder);

// The real dialog: QFileDialog with the log, text and all-files filters and multiple selection,
// opening in the folder of the last logs opened.
class QtFileDialog : public FileDialog {
 public:
  explicit QtFileDialog(QWidget* parent) : parent_(parent) {}
  FileChoice Choose() override;

 private:
  QWidget* parent_;
  OpenHistory history_;
};

inline constexpr const char* kTooManyFilesMessage = "Es wurden zu viele Dateien ausgewählt!";

// The Open command and its file queue, and the busy pointer during each run. The batch is
// decoded by the core on the worker while the window goes on answering; the command hears of
// each log, run and the batch's end there and tells the window through queued calls: the
// pointer turns busy when a run starts, the status line shows the progress every
// kProgressIntervalMs, and the pointer is normal again when the run ends.
class OpenCommand : public DecodeRunListener {
 public:
  static constexpr int kProgressIntervalMs = 250;

  // `dialog` must outlive the command, or be replaced before it goes.
  OpenCommand(BatchModel& model, WindowView& window, LogDecoder& decoder, BatchWorker& worker,
              FileDialog* dialog);
  void SetFileDialog(FileDialog* dialog) { dialog_ = dialog; }
  // How often the progress is shown; 0 after every frame.
  void SetProgressInterval(int ms) { progress_interval_ms_ = ms; }

  // File > Open: empties the panel, asks for logs and decodes them as one batch. A cancelled
  // dialog decodes the logs of the previous batch again.
  void OpenLogs();
  // The same batch for logs chosen elsewhere (the command line, a drop, the recent batches):
  // `paths` fill the queue as given, relative ones taken from the working folder, any number.
  void OpenPaths(const QStringList& paths);

  // The program is ending: the run in progress stops after its frame, without a table, and
  // the batch starts no further file.
  void EndBatch() { ending_ = true; }

  const QStringList& Queue() const { return model_.Queue(); }
  const QString& CurrentFile() const { return model_.CurrentFile(); }
  bool BatchRunning() const { return model_.Busy() == BatchModel::Activity::kDecoding; }

  // Heard on the thread that decodes.
  void LogStarting(std::size_t index, std::size_t count,
                   const std::filesystem::path& log) override;
  void RunStarted() override;
  void FrameDone() override;
  void RunFinished(std::int64_t record_count) override;
  void RunReported(const RunReport& run) override;

 private:
  // What the batch came to, from the worker.
  struct BatchEnd {
    std::int64_t record_count = 0;
    BatchLogs logs;
  };
  // Open's steps around the choice: refused during a batch, else the panel emptied, the count
  // reset, the queue filled and, when `fill_queue` says so, decoded.
  void StartBatch(const std::function<bool()>& fill_queue);
  void FillQueue(const QString& names);
  void DecodeQueue();
  void EndOfBatch(const BatchEnd& end);
  void SetBusyPointer(bool busy);
  void ShowProgress(const LogDecoder::Progress& progress);

  BatchModel& model_;
  WindowView& window_;
  LogDecoder& decoder_;
  BatchWorker& worker_;
  FileDialog* dialog_;
  OpenHistory history_;

  // Set by the window's thread, read where the batch is decoded.
  std::atomic<bool> ending_ = false;
  std::atomic<int> progress_interval_ms_ = kProgressIntervalMs;
  // The decoding thread's alone: a batch of the Open command is being decoded (not a run
  // started elsewhere), and when the progress was last told.
  bool decoding_batch_ = false;
  std::chrono::steady_clock::time_point last_progress_;

  // The window's thread's alone.
  bool busy_ = false;
  // The last status text the command wrote itself, which the batch's outcome may replace.
  QString own_status_;
  // The logs being decoded; the one being decoded, from 1.
  QStringList decoding_;
  qsizetype log_number_ = 0;
  // The batch so far: logs decoded, frames rejected, one line per log and per failure for the
  // status line's tooltip, the latest failure.
  qsizetype decoded_ = 0;
  std::int64_t rejected_ = 0;
  // Reception stamps, counted apart from the frames rejected.
  std::int64_t stamps_ = 0;
  QStringList details_;
  QString latest_failure_;
};

}  // namespace oribi2::ui
