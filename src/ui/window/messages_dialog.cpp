// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/window/messages_dialog.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace oribi2::ui {

// Two spaces separate the time from the text. The time is written as a 24-hour clock with seconds,
// so a message shown at 14:30:05 reads "14:30:05  text".
QString MessageLine(const Message& message) {
  return message.time.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("  ") + message.text;
}

MessagesDialog::MessagesDialog(const BatchModel& model, QWidget* parent)
    : QDialog(parent), list_(new QListWidget(this)) {
  setObjectName(QStringLiteral("MessagesDialog"));
  setWindowTitle(QStringLiteral("Messages"));
  list_->setObjectName(QStringLiteral("MessagesList"));
  // A long message wraps: it is read whole, never cut.
  list_->setWordWrap(true);
  // ElideNone and the horizontal scroll bar that is always off work together: a long line can be
  // neither shortened with an ellipsis nor scrolled sideways, so it wraps to the list's width.
  list_->setTextElideMode(Qt::ElideNone);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Extended selection lets the user pick several lines at once with Shift or Ctrl.
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_);
  layout->addWidget(buttons);
  resize(640, 320);
  // Messages already in the model are listed before the connection below is made. Earlier messages
  // come from this loop and later ones through MessageAdded, so each message is listed once.
  for (const Message& message : model.Messages()) Append(message);
  connect(&model, &BatchModel::MessageAdded, this, &MessagesDialog::Append);
}

QStringList MessagesDialog::Lines() const {
  QStringList lines;
  for (int i = 0; i < list_->count(); ++i) lines.append(list_->item(i)->text());
  return lines;
}

void MessagesDialog::Append(const Message& message) {
  // Passing list_ as the parent appends the item at the end of the list, and the list then owns
  // it.
  auto* item = new QListWidgetItem(MessageLine(message), list_);
  if (message.kind == MessageKind::kFailure) {
    item->setIcon(style()->standardIcon(QStyle::SP_MessageBoxWarning));
  }
  // Keeps the newest line, which was just added at the bottom, in view.
  list_->scrollToBottom();
}

}  // namespace oribi2::ui
