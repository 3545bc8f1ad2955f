// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <utility>

namespace oribi2::ui {

// A failure is something the user asked for that did not happen (a limits file refused, an output
// or a capture not written): the messages list opens by itself for it.
enum class MessageKind { kNote, kFailure };

// One message of the session, kept whole with the time it was shown.
struct Message {
  QDateTime time;
  QString text;
  MessageKind kind = MessageKind::kNote;
};

// A text for the status line that knows whether it tells of a failure. It reads as its text where
// only the text matters.
struct StatusMessage {
  StatusMessage(QString shown, MessageKind shown_kind = MessageKind::kNote)  // NOLINT: a text is one
      : text(std::move(shown)), kind(shown_kind) {}
  operator const QString&() const { return text; }  // NOLINT: read as its text
  bool Failure() const { return kind == MessageKind::kFailure; }

  QString text;
  MessageKind kind;
};

// "3 frames rejected", and ", 150 stamps" when the log had reception stamps: a stamp is used, not
// rejected. `rejected` counts the stamps among the frames that made no record.
inline QString RejectedFramesText(std::int64_t rejected, std::int64_t stamps) {
  QString text = QStringLiteral("%1 frames rejected").arg(rejected - stamps);
  if (stamps > 0) text += QStringLiteral(", %1 stamps").arg(stamps);
  return text;
}

}  // namespace oribi2::ui
