// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace oribi2::ui {

// The logs opened lately, kept across starts in the program's settings (QSettings): the folder
// of the last logs opened, where the Open dialog starts, and the last batches, newest first.
class OpenHistory {
 public:
  static constexpr int kMostBatches = 8;

  // A batch of `logs` was opened (full paths, in queue order).
  void Remember(const QStringList& logs);
  // Empty before any batch.
  QString LastFolder() const;
  QList<QStringList> Batches() const;
};

// A batch in one line of a menu: its first log, and how many follow.
QString BatchCaption(const QStringList& logs);

}  // namespace oribi2::ui
