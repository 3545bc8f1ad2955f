// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace oribi2::ui {

// `captions` (without '&') each with an access key of its own, marked by '&': the first letter or
// digit of a word that no caption before it took, else any letter or digit not taken. A caption
// with nothing left to take stays without one. A '&' in a caption is kept as itself.
QStringList WithAccessKeys(const QStringList& captions);

}  // namespace oribi2::ui
