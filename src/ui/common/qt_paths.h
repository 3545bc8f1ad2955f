// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <filesystem>
#include <string>
#include <string_view>

#include "exports/display_text.h"

namespace oribi2::ui {

// Paths cross between Qt and the core as UTF-16, which std::filesystem converts to the
// platform's own encoding on both Windows and Linux.
inline std::filesystem::path ToPath(const QString& text) {
  return std::filesystem::path(text.toStdU16String());
}
inline QString ToQString(const std::filesystem::path& path) {
  return QString::fromStdU16String(path.u16string());
}
inline QString ToQString(const std::string& text) { return QString::fromStdString(text); }

// A name as shown on one line: control characters written as escapes ("\n", "\x1b"), as the
// batch tool writes them.
inline QString ShownName(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  return QString::fromStdString(
      EscapeControls(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size()))));
}
inline QString ShownName(const std::filesystem::path& path) { return ShownName(ToQString(path)); }

}  // namespace oribi2::ui
