// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <filesystem>
#include <string>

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

// A name as shown on one line: control characters written as escapes ("\n", "\x1b").
inline QString ShownName(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u >= 0x20 && u != 0x7F) {
      out += c;
    } else if (u == u'\n') {
      out += QStringLiteral("\\n");
    } else if (u == u'\r') {
      out += QStringLiteral("\\r");
    } else if (u == u'\t') {
      out += QStringLiteral("\\t");
    } else {
      out += QStringLiteral("\\x%1").arg(static_cast<unsigned>(u), 2, 16, QLatin1Char('0'));
    }
  }
  return out;
}
inline QString ShownName(const std::filesystem::path& path) { return ShownName(ToQString(path)); }

}  // namespace oribi2::ui
