// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/common/ui_style.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLocale>
#include <QPalette>
#include <QWidget>

namespace oribi2::ui {

QString UiFontFamily() {
  // The lambda runs once, on the first call, and later calls return the stored family. QFontInfo
  // reports the family actually matched, so a font that was substituted fails the comparison, and
  // the condensed face is tried first.
  static const QString family = [] {
    for (const char* candidate : {"DejaVu Sans Condensed", "DejaVu Sans"}) {
      const QString name = QString::fromLatin1(candidate);
      if (QFontInfo(QFont(name)).family().compare(name, Qt::CaseInsensitive) == 0) return name;
    }
    // This runs only when neither DejaVu face matches; the platform then picks its sans-serif
    // family.
    QFont sans;
    sans.setStyleHint(QFont::SansSerif);
    return QFontInfo(sans).family();
  }();
  return family;
}

QFont UiFont(double points, bool bold) {
  QFont font(UiFontFamily());
  font.setPointSizeF(points);
  font.setBold(bold);
  return font;
}

QFont ShrinkToFit(QFont font, const std::vector<std::pair<QString, int>>& texts_and_widths) {
  // A font fits only when every text's pixel advance is at most its width; an empty list fits at
  // once.
  auto fits = [&](const QFont& f) {
    const QFontMetrics metrics(f);
    for (const auto& [text, width] : texts_and_widths) {
      if (metrics.horizontalAdvance(text) > width) return false;
    }
    return true;
  };
  // Below 6 points the text would be unreadable anyway.
  while (!fits(font) && font.pointSizeF() > 6.0) font.setPointSizeF(font.pointSizeF() - 0.25);
  return font;
}

void UseStandardTextColours(QWidget* widget) {
  // Only these three text roles are copied from the application palette; the widget's other roles
  // stay as they are.
  const QPalette standard = QApplication::palette();
  QPalette palette = widget->palette();
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    palette.setColor(role, standard.color(role));
  }
  widget->setPalette(palette);
}

}  // namespace oribi2::ui
