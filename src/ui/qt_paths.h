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

}  // namespace oribi2::ui
