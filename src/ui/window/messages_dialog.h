// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include "ui/common/batch_model.h"

class QListWidget;

namespace oribi2::ui {

// Every message of the session, whole and with its time, newest at the bottom; failures marked.
// Modeless: the window stays usable while it is open, and it follows the model as messages come.
class MessagesDialog : public QDialog {
  Q_OBJECT

 public:
  explicit MessagesDialog(const BatchModel& model, QWidget* parent = nullptr);

  // The lines as listed: "14:30:05  <text>".
  QStringList Lines() const;

 private:
  void Append(const Message& message);

  QListWidget* list_;
};

// "14:30:05  <text>": the time of day the message was shown, then the whole text.
QString MessageLine(const Message& message);

}  // namespace oribi2::ui
