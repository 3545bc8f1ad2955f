// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <utility>

#include "exports/write_result.h"

class QWidget;

namespace oribi2::ui {

class MainWindow;
class OpenCommand;

// The save-file dialog; tests put a fake in its place.
class SaveDialog {
 public:
  virtual ~SaveDialog() = default;
  // The path the user chose, starting from `proposed`; empty when cancelled.
  virtual QString ChooseSavePath(const QString& proposed) = 0;
};

// A dialog that always gives the same path (empty: cancelled) and keeps what it was offered.
class FixedSaveDialog : public SaveDialog {
 public:
  explicit FixedSaveDialog(QString path = {}) : path_(std::move(path)) {}
  QString ChooseSavePath(const QString& proposed) override {
    proposed_ = proposed;
    return path_;
  }
  const QString& Proposed() const { return proposed_; }

 private:
  QString path_;
  QString proposed_;
};

// The real dialog: QFileDialog asking for a CSV file to write.
class QtSaveDialog : public SaveDialog {
 public:
  explicit QtSaveDialog(QWidget* parent) : parent_(parent) {}
  QString ChooseSavePath(const QString& proposed) override;

 private:
  QWidget* parent_;
};

// What the status line says of a file written or not: "<path> written" or
// "<path>: not written: <reason>".
QString WriteResultText(const WriteResult& result);

// The "TLM File" menu: the report of the record on screen and the magnetometer table of the
// batch, both named after the log decoded last, and the analysis table of the batch.
class FileCommands {
 public:
  // `save_dialog` must outlive the commands, or be replaced before it goes.
  FileCommands(MainWindow& window, const OpenCommand& open, SaveDialog* save_dialog = nullptr)
      : window_(window), open_(open), save_dialog_(save_dialog) {}
  void SetSaveDialog(SaveDialog* dialog) { save_dialog_ = dialog; }

  // "Write TLM File": the report of the record the panel shows.
  void WriteReportFile();
  // "Write Mag File": the magnetometer table of every record of the batch.
  void WriteMagTableFile();
  // "Write Analysis Table…": the analysis table of every record of the batch, where the save
  // dialog says; it proposes the "_analysis.csv" path of the log decoded last.
  void WriteAnalysisTableFile();

 private:
  MainWindow& window_;
  const OpenCommand& open_;
  SaveDialog* save_dialog_;
};

}  // namespace oribi2::ui
