// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/panel/record_navigation.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <charconv>
#include <climits>
#include <string>

namespace oribi2::ui {

// Uses one hundredth of the count, with a floor of 100: 25,000 records give 250, while 3,000 give
// 30 and so 100. A count of zero also gives 100.
std::int64_t LongStep(std::int64_t record_count) {
  return std::max<std::int64_t>(record_count / 100, 100);
}

RecordScrollBar::RecordScrollBar(QWidget* parent) : QScrollBar(Qt::Horizontal, parent) {}

// Takes the focus before the usual handling, so the keys step through records from then on and
// `paintEvent` draws the focus frame.
void RecordScrollBar::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  QScrollBar::mousePressEvent(event);
}

bool RecordScrollBar::StepByKey(int key, Qt::KeyboardModifiers modifiers) {
  if (!isEnabled()) return false;
  // Steps of our own: the style's horizontal arrow keys run backwards in right-to-left layouts.
  const auto long_step =
      static_cast<int>(std::min<std::int64_t>(LongStep(maximum()), INT32_MAX / 2));
  if (modifiers & Qt::ControlModifier) {
    if (key == Qt::Key_PageUp) {
      // Limits the step to the distance left to the minimum: with value 40, minimum 1 and a long
      // step of 100, the step is 39, so the bar lands on 1.
      setValue(value() - std::min(long_step, value() - minimum()));
      return true;
    }
    if (key == Qt::Key_PageDown) {
      setValue(value() + std::min(long_step, maximum() - value()));
      return true;
    }
    // Ctrl with any other key returns false, so the key goes on to QScrollBar's own handling.
    return false;
  }
  switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Up:
      // QAbstractSlider::setValue clamps to the range, so an arrow key at either end leaves the
      // value where it is.
      setValue(value() - 1);
      return true;
    case Qt::Key_Right:
    case Qt::Key_Down:
      setValue(value() + 1);
      return true;
    case Qt::Key_PageUp:
      setValue(value() - kPageRecords);
      return true;
    case Qt::Key_PageDown:
      setValue(value() + kPageRecords);
      return true;
    case Qt::Key_Home:
      setValue(minimum());
      return true;
    case Qt::Key_End:
      setValue(maximum());
      return true;
    default:
      return false;
  }
}

// Keys that StepByKey does not take, or any key while the bar is disabled, get QScrollBar's
// default handling.
void RecordScrollBar::keyPressEvent(QKeyEvent* event) {
  if (StepByKey(event->key(), event->modifiers())) {
    event->accept();
    return;
  }
  QScrollBar::keyPressEvent(event);
}

// Draws the frame after the style has painted, so it lies on top. The 2-pixel pen is inset by one
// pixel so the whole stroke stays inside the widget.
void RecordScrollBar::paintEvent(QPaintEvent* event) {
  QScrollBar::paintEvent(event);
  if (!hasFocus()) return;
  QPainter painter(this);
  QPen pen(palette().color(QPalette::Highlight));
  pen.setWidth(2);
  painter.setPen(pen);
  painter.drawRect(rect().adjusted(1, 1, -1, -1));
}

GoToRecordDialog::GoToRecordDialog(std::int64_t record_count, std::int64_t current, QWidget* parent)
    : QDialog(parent),
      record_count_(record_count),
      field_(new QLineEdit(this)),
      message_(new QLabel(this)) {
  setObjectName(QStringLiteral("GoToRecordDialog"));
  setWindowTitle(QStringLiteral("Go to record"));
  auto* layout = new QVBoxLayout(this);
  auto* prompt = new QLabel(QStringLiteral("Record (1 to %1):").arg(record_count), this);
  prompt->setBuddy(field_);
  layout->addWidget(prompt);
  field_->setObjectName(QStringLiteral("RecordField"));
  // Puts the current record in the field and selects it, so typing a number replaces it.
  field_->setText(QString::number(current));
  field_->selectAll();
  layout->addWidget(field_);
  message_->setObjectName(QStringLiteral("RecordMessage"));
  QPalette palette = message_->palette();
  palette.setColor(QPalette::WindowText, QColor(180, 0, 0));
  message_->setPalette(palette);
  message_->setWordWrap(true);
  // The message is hidden until an accept is refused. `textEdited` fires only on the user's own
  // edits, so the next keystroke hides the message again.
  message_->hide();
  layout->addWidget(message_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &GoToRecordDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &GoToRecordDialog::reject);
  layout->addWidget(buttons);
  connect(field_, &QLineEdit::textEdited, message_, &QLabel::hide);
  // Room for the longest message on two lines.
  setMinimumWidth(
      fontMetrics().horizontalAdvance(Check(QStringLiteral("x"), record_count, record_)) / 2 +
      fontMetrics().averageCharWidth() * 8);
}

QString GoToRecordDialog::Check(const QString& text, std::int64_t record_count,
                                std::int64_t& record) {
  const QString range = QStringLiteral("Enter a record number from 1 to %1.").arg(record_count);
  // std::from_chars takes ASCII digits with an optional leading '-' and no '+'. Surrounding blanks
  // are removed first, so " 12 " counts as 12.
  const std::string digits = text.trimmed().toStdString();
  if (digits.empty()) return range;
  std::int64_t value = 0;
  const char* end = digits.data() + digits.size();
  const auto [ptr, error] = std::from_chars(digits.data(), end, value);
  // A number with too many digits to fit in 64 bits cannot be a record, so it gets the "not a
  // record" message, not the "whole number" one.
  if (error == std::errc::result_out_of_range) {
    return QStringLiteral("%1 is not a record of this batch. ").arg(text.trimmed()) + range;
  }
  // A partial parse such as "12a" stops before the end and is refused as not a whole number. A
  // negative number such as "-5" parses here and is refused by the range check below.
  if (error != std::errc() || ptr != end) {
    return QStringLiteral("\"%1\" is not a whole number. ").arg(text.trimmed()) + range;
  }
  // With 500 records, "0" and "501" are both refused here.
  if (value < 1 || value > record_count) {
    return QStringLiteral("%1 is not a record of this batch. ").arg(value) + range;
  }
  record = value;
  return QString();
}

QString GoToRecordDialog::Message() const {
  return message_->isHidden() ? QString() : message_->text();
}

void GoToRecordDialog::accept() {
  std::int64_t record = 0;
  const QString problem = Check(field_->text(), record_count_, record);
  if (!problem.isEmpty()) {
    message_->setText(problem);
    message_->show();
    // Resizes the dialog so the newly shown message gets room. The dialog stays open, with the
    // field's text selected for retyping.
    adjustSize();
    field_->setFocus();
    field_->selectAll();
    return;
  }
  record_ = record;
  QDialog::accept();
}

}  // namespace oribi2::ui
