// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <algorithm>
#include <cmath>

#include "ui/common/fitted_text.h"
#include "ui/common/ui_style.h"
#include "ui_test_support.h"

namespace oribi2::testing {
namespace {

// WCAG 2 relative luminance of a colour as drawn.
double Luminance(const QColor& c) {
  const auto channel = [](double v) {
    v /= 255.0;
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

double Contrast(const QColor& a, const QColor& b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A dark desktop theme as GTK's Adwaita dark gives it to Qt: light text on dark grounds.
QPalette DarkPalette() {
  QPalette dark;
  const QColor ground(0x35, 0x35, 0x35);
  const QColor light(0xee, 0xee, 0xee);
  for (auto role : {QPalette::Window, QPalette::Button, QPalette::AlternateBase}) {
    dark.setColor(role, ground);
  }
  dark.setColor(QPalette::Base, QColor(0x2d, 0x2d, 0x2d));
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
                    QPalette::BrightText, QPalette::HighlightedText}) {
    dark.setColor(role, light);
  }
  dark.setColor(QPalette::Highlight, QColor(0x15, 0x53, 0x9e));
  return dark;
}

// The application's palette is the theme's while the window is built, as at a start under it.
class DarkTheme {
 public:
  DarkTheme() : before_(QApplication::palette()) { QApplication::setPalette(DarkPalette()); }
  ~DarkTheme() { QApplication::setPalette(before_); }
  DarkTheme(const DarkTheme&) = delete;
  DarkTheme& operator=(const DarkTheme&) = delete;

 private:
  QPalette before_;
};

class DarkPaletteTest : public DarkTheme, public WindowFixture {};

// The contrast of a box's text with its ground, from the pixels drawn inside its frame: the
// ground is the colour of most pixels, the text the one that stands out most from it.
double DrawnContrast(QWidget& box) {
  const QImage image = box.grab(box.rect().adjusted(3, 3, -3, -3)).toImage();
  QHash<QRgb, int> counts;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y)];
  }
  QRgb ground = 0;
  int most = 0;
  for (auto it = counts.begin(); it != counts.end(); ++it) {
    if (it.value() > most) {
      most = it.value();
      ground = it.key();
    }
  }
  double best = 1;
  for (auto it = counts.begin(); it != counts.end(); ++it) {
    best = std::max(best, Contrast(QColor(it.key()), QColor(ground)));
  }
  return best;
}

TEST_F(DarkPaletteTest, EveryValueIsReadableOnItsBox) {
  DecodeBeacons(3);
  window_->Model().FinishRun(decoder_.RecordCount());
  window_->SelectChartChannel(7);  // one box highlighted yellow
  window_->show();
  QApplication::processEvents();
  for (int ch = 0; ch < kChannelCount; ++ch) {
    SCOPED_TRACE(ch);
    ui::FittedLineEdit* box = ValueBox(ch);
    ASSERT_FALSE(box->text().isEmpty());
    EXPECT_EQ(box->palette().color(QPalette::Base),
              ch == 7 ? ui::kHighlightYellow : ui::kValueWhite);
    EXPECT_GE(DrawnContrast(*box), 4.5);
  }
  // Elsewhere the theme is followed: the names are drawn in its light text.
  EXPECT_EQ(ChannelName(5)->palette().color(QPalette::WindowText), QColor(0xee, 0xee, 0xee));
}

}  // namespace
}  // namespace oribi2::testing
