// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <utility>

#include "exports/write_result.h"
#include "ui/common/messages.h"

class QWidget;

namespace oribi2::ui {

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
// "<path>: not written: <reason>", a failure.
StatusMessage WriteResultText(const WriteResult& result);

}  // namespace oribi2::ui
