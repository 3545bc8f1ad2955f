// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/share/share_settings.h"

#include <QSettings>

namespace oribi2::ui {
namespace {

// All five settings share the "share/" group. They are read and written through a
// default-constructed QSettings.
const QString kServersKey = QStringLiteral("share/servers");
const QString kCallSignKey = QStringLiteral("share/callSign");
const QString kPositionKey = QStringLiteral("share/position");
const QString kNoradIdKey = QStringLiteral("share/noradId");
const QString kCaFileKey = QStringLiteral("share/caFile");

}  // namespace

// A key that was never written reads as an empty QVariant. Before the first accept every field is
// therefore empty and `servers` is an empty list, so sharing is off.
ShareSettings RememberedShareSettings() {
  const QSettings stored;
  ShareSettings settings;
  settings.servers = stored.value(kServersKey).toStringList();
  settings.call_sign = stored.value(kCallSignKey).toString();
  settings.position = stored.value(kPositionKey).toString();
  settings.norad_id = stored.value(kNoradIdKey).toString();
  settings.ca_file = stored.value(kCaFileKey).toString();
  return settings;
}

// All five values are overwritten together, so a field left empty clears what was stored for it.
void RememberShareSettings(const ShareSettings& settings) {
  QSettings stored;
  stored.setValue(kServersKey, settings.servers);
  stored.setValue(kCallSignKey, settings.call_sign);
  stored.setValue(kPositionKey, settings.position);
  stored.setValue(kNoradIdKey, settings.norad_id);
  stored.setValue(kCaFileKey, settings.ca_file);
}

}  // namespace oribi2::ui
