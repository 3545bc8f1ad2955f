// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/panel/value_mark.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include "ui/common/fitted_text.h"

namespace oribi2::ui {

namespace {

const QColor kYellowMark(190, 130, 0);
const QColor kRedMark(200, 0, 0);
// The margins a value box keeps without a mark: a pixel more on each side than a line edit.
constexpr int kPlainSideMargin = -1;

}  // namespace

// The overlay covers the whole box and lets mouse events through to the line edit. It stays hidden
// until Set is given a non-nominal judgement.
ValueMarkOverlay::ValueMarkOverlay(FittedLineEdit* box) : QWidget(box) {
  setObjectName(QStringLiteral("ValueMark"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setGeometry(box->rect());
  hide();
}

void ValueMarkOverlay::Set(LimitJudgement judgement) {
  judgement_ = judgement;
  // Hides the overlay for a nominal value and shows it otherwise. `update()` schedules a repaint
  // for the new level or side.
  setVisible(judgement.level != LimitLevel::kNominal);
  update();
}

void ValueMarkOverlay::paintEvent(QPaintEvent*) {
  if (judgement_.level == LimitLevel::kNominal) return;
  const bool red = judgement_.level == LimitLevel::kRed;
  const QColor colour = red ? kRedMark : kYellowMark;
  QPainter painter(this);
  // Insets by half a pixel so the 1-pixel lines fall on pixel centres and draw sharply.
  const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  if (red) {
    // Two solid lines round the box.
    painter.setPen(QPen(colour, 1.0));
    painter.drawRect(outer);
    painter.drawRect(outer.adjusted(1, 1, -1, -1));
  } else {
    QPen dashed(colour, 1.0, Qt::CustomDashLine);
    // Draws 3 units on and 2 off, measured in pen widths, which at a width of 1 means pixels.
    dashed.setDashPattern({3, 2});
    painter.setPen(dashed);
    painter.drawRect(outer);
    painter.drawRect(outer.adjusted(1, 1, -1, -1));
  }
  // The triangle in the room kept free before the value, pointing up or down.
  painter.setRenderHint(QPainter::Antialiasing);
  // Fits the triangle in the room kept free before the value: 3 to 8 pixels across. With a box 20
  // pixels high, `half` is 3, so an upward triangle has its base at 13 and its apex at 7.
  const double left = 3;
  const double width = kSymbolRoom - 3;
  const double middle = height() / 2.0;
  const double half = width / 2.0 + 0.5;
  const bool up = judgement_.side == LimitSide::kHigh;
  QPainterPath triangle;
  triangle.moveTo(left, up ? middle + half : middle - half);
  triangle.lineTo(left + width, up ? middle + half : middle - half);
  triangle.lineTo(left + width / 2.0, up ? middle - half : middle + half);
  triangle.closeSubpath();
  painter.setPen(QPen(colour, 1.0));
  painter.setBrush(red ? QBrush(colour) : QBrush(Qt::NoBrush));
  painter.drawPath(triangle);
}

void ShowValueMark(FittedLineEdit* box, const ValueMark& mark) {
  // Looks only at the box's direct children. An overlay is created the first time the box is
  // marked, so a box that never leaves nominal never gets one.
  auto* overlay = box->findChild<ValueMarkOverlay*>(QString(), Qt::FindDirectChildrenOnly);
  const bool marked = mark.judgement.level != LimitLevel::kNominal;
  if (overlay == nullptr) {
    if (!marked) return;
    overlay = new ValueMarkOverlay(box);
  }
  // Refits the overlay on every call, since the box may have been resized since the overlay was
  // created.
  overlay->setGeometry(box->rect());
  overlay->Set(mark.judgement);
  // A marked box's text starts after kSymbolRoom (8 pixels) to clear the triangle; an unmarked box
  // keeps the plain margins on both sides.
  box->SetTextMargins(marked ? ValueMarkOverlay::kSymbolRoom : kPlainSideMargin, 0,
                      kPlainSideMargin, 0);
  box->SetDetails(mark.tooltip);
  box->setAccessibleDescription(mark.tooltip);
}

LimitJudgement ShownValueMark(const FittedLineEdit* box) {
  const auto* overlay = box->findChild<ValueMarkOverlay*>(QString(), Qt::FindDirectChildrenOnly);
  // A box with no overlay has never been marked and reports the default judgement.
  return overlay != nullptr ? overlay->Judgement() : LimitJudgement{};
}

}  // namespace oribi2::ui
