// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

namespace oribi2::ui {

inline constexpr const char* kHomepage = "oribi2.example.org";
inline constexpr const char* kEmail = "oribi2@example.org";

// The about box: modeless, fixed size, deleted when closed so that the next "Info" loads it anew.
// Its labels carry object names (Title, VersionLine, Homepage, Email ...) for tests and styling.
class AboutDialog : public QDialog {
  Q_OBJECT

 public:
  explicit AboutDialog(QWidget* parent = nullptr);
};

}  // namespace oribi2::ui
