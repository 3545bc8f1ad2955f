// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/common/open_history.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QVariant>

#include "ui/common/qt_paths.h"

namespace oribi2::ui {

namespace {
// Both keys sit under "open/" in the program's QSettings.
const QString kLastFolderKey = QStringLiteral("open/last_folder");
const QString kBatchesKey = QStringLiteral("open/recent_batches");
}  // namespace

void OpenHistory::Remember(const QStringList& logs) {
  // An empty list changes neither the folder nor the batches.
  if (logs.isEmpty()) return;
  QSettings settings;
  // The folder comes from the last log in queue order.
  settings.setValue(kLastFolderKey, QFileInfo(logs.back()).absolutePath());
  QList<QStringList> batches = Batches();
  // Only an identical list in the same order is removed, so reopening a batch moves it to the
  // front instead of duplicating it; the same logs in another order are kept as another batch.
  batches.removeAll(logs);
  batches.prepend(logs);
  QVariantList stored;
  // With 8 batches stored, a new one pushes the oldest out.
  for (qsizetype i = 0; i < batches.size() && i < kMostBatches; ++i) {
    stored.append(QVariant(batches[i]));
  }
  settings.setValue(kBatchesKey, stored);
}

QString OpenHistory::LastFolder() const { return QSettings().value(kLastFolderKey).toString(); }

QList<QStringList> OpenHistory::Batches() const {
  QList<QStringList> batches;
  for (const QVariant& batch : QSettings().value(kBatchesKey).toList()) {
    const QStringList logs = batch.toStringList();
    // Entries that read back as empty lists are skipped.
    if (!logs.isEmpty()) batches.append(logs);
  }
  return batches;
}

QString BatchCaption(const QStringList& logs) {
  if (logs.isEmpty()) return {};
  const QString first = ShownName(QDir::toNativeSeparators(logs.front()));
  // Three logs give "<first path> and 2 more", with the path in native separators and its control
  // characters escaped.
  return logs.size() == 1 ? first
                          : QStringLiteral("%1 and %2 more").arg(first).arg(logs.size() - 1);
}

}  // namespace oribi2::ui
