// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>
#include <utility>

#include "limits/limits.h"
#include "exports/write_result.h"
#include "batch/log_decoder.h"
#include "ui/common/window_view.h"

class QWidget;

namespace oribi2::ui {

class OpenCommand;

// What a save dialog asks: its title, the path it offers and the filter of the files it lists.
struct SaveQuestion {
  QString title;
  QString proposed;
  QString filter;  // "PNG pictures (*.png)": its extension is added to a name typed without one
};

// The save-file dialog of every command that writes where the user says; tests put a fake in
// its place.
class SaveDialog {
 public:
  virtual ~SaveDialog() = default;
  // The path the user chose; empty when cancelled.
  virtual QString ChooseSavePath(const SaveQuestion& question) = 0;
};

// A dialog that always gives the same path (empty: cancelled) and keeps what it was asked.
class FixedSaveDialog : public SaveDialog {
 public:
  explicit FixedSaveDialog(QString path = {}) : path_(std::move(path)) {}
  QString ChooseSavePath(const SaveQuestion& question) override {
    question_ = question;
    return path_;
  }
  const QString& Proposed() const { return question_.proposed; }
  const SaveQuestion& Asked() const { return question_; }
  void Set(QString path) { path_ = std::move(path); }

 private:
  QString path_;
  SaveQuestion question_;
};

// The real dialog: QFileDialog asking for a file to write, with the question's filter and
// "All Files".
class QtSaveDialog : public SaveDialog {
 public:
  explicit QtSaveDialog(QWidget* parent) : parent_(parent) {}
  QString ChooseSavePath(const SaveQuestion& question) override;

 private:
  QWidget* parent_;
};

// What the status line says of a file written or not: "<path> written" or
// "<path>: not written: <reason>".
QString WriteResultText(const WriteResult& result);

// The "TLM File" menu: the report of the record on screen and the magnetometer table of the
// batch, both named after the log decoded last, and the analysis table of the batch. The two
// tables are written on a second thread while the window goes on answering; no batch starts
// meanwhile (BatchBlocker).
class FileCommands {
 public:
  // `save_dialog` must outlive the commands, or be replaced before it goes.
  FileCommands(WindowView& window, const LogDecoder& decoder, const OpenCommand& open,
               SaveDialog* save_dialog = nullptr)
      : window_(window), decoder_(decoder), open_(open), save_dialog_(save_dialog) {}
  void SetSaveDialog(SaveDialog* dialog) { save_dialog_ = dialog; }
  // Limits in use give the analysis table its out_of_limits column; `limits` returns null
  // while there are none.
  void SetLimits(std::function<const Limits*()> limits) { limits_ = std::move(limits); }

  // "Write TLM File": the report of the record the panel shows.
  void WriteReportFile();
  // "Write Mag File": the magnetometer table of every record of the batch.
  void WriteMagTableFile();
  // "Write Analysis Table…": the analysis table of every record of the batch, where the save
  // dialog says; it proposes the "_analysis.csv" path of the log decoded last.
  void WriteAnalysisTableFile();

  bool Writing() const { return writing_; }
  // Why no batch may start now, or empty: for OpenCommand::SetBatchBlocker.
  QString BatchBlocker() const;

 private:
  // Runs `write` on a second thread, processing the window's events until it is done, and
  // shows its outcome.
  void WriteAside(const std::filesystem::path& path, const std::function<WriteResult()>& write);
  bool RefusedWhileWriting();

  WindowView& window_;
  const LogDecoder& decoder_;
  const OpenCommand& open_;
  SaveDialog* save_dialog_;
  std::function<const Limits*()> limits_;
  bool writing_ = false;
};

}  // namespace oribi2::ui
