// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QScrollBar>
#include <QString>
#include <cstdint>

class QLabel;
class QLineEdit;

namespace oribi2::ui {

// Records that Ctrl+Page Up and Ctrl+Page Down step over in a batch of `record_count`: one in a
// hundred, at least 100.
std::int64_t LongStep(std::int64_t record_count);

// The scroll bar through the records; with the keyboard focus it shows a frame, since the
// style draws none for a scroll bar.
class RecordScrollBar : public QScrollBar {
  Q_OBJECT

 public:
  // Records that Page Up and Page Down step over.
  static constexpr int kPageRecords = 10;

  explicit RecordScrollBar(QWidget* parent);

  // The record keys: arrows step one record, Page Up and Page Down ten, with Ctrl LongStep of
  // the batch, Home and End go to the first and last. False for any other key, and while the
  // bar is disabled.
  bool StepByKey(int key, Qt::KeyboardModifiers modifiers);

 protected:
  // The keys step through the records only with the focus: a click on the bar gives it.
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};

// "Go to record": asks for a record number from 1 to the count and refuses anything else with
// a message in the dialog.
class GoToRecordDialog : public QDialog {
  Q_OBJECT

 public:
  GoToRecordDialog(std::int64_t record_count, std::int64_t current, QWidget* parent);

  // Why `text` is no record number from 1 to `record_count`; empty when it is one, then in
  // `record`.
  static QString Check(const QString& text, std::int64_t record_count, std::int64_t& record);

  std::int64_t Record() const { return record_; }
  QString Message() const;
  QLineEdit* Field() const { return field_; }

  void accept() override;

 private:
  std::int64_t record_count_;
  std::int64_t record_ = 0;
  QLineEdit* field_;
  QLabel* message_;
};

}  // namespace oribi2::ui
