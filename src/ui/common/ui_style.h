// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>
#include <utility>
#include <vector>

class QWidget;

namespace oribi2::ui {

// Layouts are designed in twips (window_layout.h); 15 twips make one pixel at 96 dots per inch.
constexpr int Px(int twips) { return twips / 15; }
constexpr QSize Px(const QSize& twips) { return QSize(Px(twips.width()), Px(twips.height())); }
constexpr QRect Px(const QRect& twips) {
  return QRect(Px(twips.x()), Px(twips.y()), Px(twips.width()), Px(twips.height()));
}

inline const QColor kCaptionGrey(128, 128, 128);
inline const QColor kValueWhite(255, 255, 255);
// The values' text, fixed with the boxes' fixed white and yellow.
inline const QColor kValueText(0, 0, 0);
inline const QColor kHighlightYellow(255, 255, 192);
inline const QColor kAboutGrey(224, 224, 224);
inline const QColor kAddressBlue(0, 0, 255);

inline constexpr double kRegularPoints = 8.25;
inline constexpr double kChartCaptionPoints = 9.75;
inline constexpr double kAboutTitlePoints = 13.5;

// The sans-serif family the windows use: a narrow DejaVu face where the platform has one, since
// the panel's labels were sized for a narrower font than DejaVu Sans, else the platform's own.
QString UiFontFamily();
QFont UiFont(double points, bool bold = false);

// `font`, made smaller in quarter points until every text fits its width in pixels.
QFont ShrinkToFit(QFont font, const std::vector<std::pair<QString, int>>& texts_and_widths);

// Gives the widget the window's standard text colours, so that nothing it inherits from a
// coloured group box caption shows through.
void UseStandardTextColours(QWidget* widget);

}  // namespace oribi2::ui
