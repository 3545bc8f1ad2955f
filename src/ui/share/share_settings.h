// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace oribi2::ui {

// What File > "Share Frames…" sets, as the user typed it. Sharing is off while no server is set.
struct ShareSettings {
  QStringList servers;  // SiDS URLs, in the order given
  QString call_sign;
  QString position;  // "LAT,LON" in decimal degrees, north and east positive
  QString norad_id;
  QString ca_file;  // empty: the system's certificate store

  bool On() const { return !servers.isEmpty(); }
  bool operator==(const ShareSettings&) const = default;
};

// The settings the dialog was last accepted with (QSettings); all empty before.
ShareSettings RememberedShareSettings();
void RememberShareSettings(const ShareSettings& settings);

// Why the settings cannot be used, naming the field and the reason; empty when they can, and
// when no server is set (sharing is off).
QString ShareSettingsProblem(const ShareSettings& settings);

}  // namespace oribi2::ui
