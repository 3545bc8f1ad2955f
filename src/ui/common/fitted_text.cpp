// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/common/fitted_text.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace oribi2::ui {

namespace {
// Each pass of Refit's loop takes this much off the point size.
constexpr double kShrinkStepPoints = 0.25;
}  // namespace

// Example: at a width of 200 px, a subject "X: " of 60 px leaves 140 > 100, so the subject is kept
// and the reason is elided from the left into 140 px; at 120 px the 80 left is too little, and the
// whole text is elided from the left. A ": " at index 0 gives no subject.
QString ElideKeepingReason(const QString& whole, const QFontMetrics& metrics, int width) {
  if (metrics.horizontalAdvance(whole) <= width) return whole;
  const qsizetype colon = whole.indexOf(QStringLiteral(": "));
  if (colon > 0) {
    const QString subject = whole.left(colon + 2);
    // A subject that leaves less than half the room would crowd the reason out.
    const int rest = width - metrics.horizontalAdvance(subject);
    if (rest > width / 2) {
      return subject + metrics.elidedText(whole.mid(colon + 2), Qt::ElideLeft, rest);
    }
  }
  return metrics.elidedText(whole, Qt::ElideLeft, width);
}

// The style's contents rectangle less the margins set through SetTextMargins.
QRect FittedLineEdit::TextArea(const QStyleOptionFrame& option) const {
  return style()
      ->subElementRect(QStyle::SE_LineEditContents, &option, this)
      .marginsRemoved(textMargins());
}

int FittedLineEdit::LineWidth() const {
  QStyleOptionFrame option;
  initStyleOption(&option);
  // kInnerMargin is taken off both sides to match the room paintEvent draws in.
  return TextArea(option).width() - 2 * kInnerMargin;
}

bool FittedLineEdit::FitsWhole(const QString& text, const QFont& font) const {
  // The rule by which a line edit decides to scroll: its text's rounded width and one pixel.
  return qRound(QFontMetricsF(font).horizontalAdvance(text)) + 1 <= LineWidth();
}

int FittedLineEdit::WidthForWhole(const QString& text) const {
  // width() - LineWidth() is everything around the text (frame, margins, inner margins), so adding
  // the text's needed width gives the box width. The current font is used, which may already be
  // shrunk.
  const int needed = qRound(QFontMetricsF(font()).horizontalAdvance(text)) + 1;
  return width() - LineWidth() + needed;
}

FittedLineEdit::FittedLineEdit(Overflow overflow, const QFont& font, QWidget* parent)
    : QLineEdit(parent), overflow_(overflow), full_font_(font) {
  setFont(font);
  setReadOnly(true);
  // Details belong to one text, so they are cleared before Refit rebuilds the tooltip for the new
  // text.
  connect(this, &QLineEdit::textChanged, this, [this] {
    details_.clear();
    Refit();
  });
}

void FittedLineEdit::SetDetails(const QString& details) {
  details_ = details;
  UpdateToolTip();
}

void FittedLineEdit::SetStandingDetails(const QString& details) {
  standing_details_ = details;
  UpdateToolTip();
}

void FittedLineEdit::SetTextMargins(int left, int top, int right, int bottom) {
  const QMargins margins(left, top, right, bottom);
  if (textMargins() == margins) return;
  setTextMargins(margins);
  Refit();
}

void FittedLineEdit::Refit() {
  const QString whole = text();
  QFont font = full_font_;
  if (overflow_ == Overflow::kShrinkThenElideEnd) {
    // Every fit is tried from the full font down. Example: at 9 pt the loop tries 8.75, 8.5 … 6.5
    // (at most ten steps) and stops at the first size that fits; below 6.5 it goes on to elide.
    while (!FitsWhole(whole, font) && font.pointSizeF() - kShrinkStepPoints >= kFloorPoints) {
      font.setPointSizeF(font.pointSizeF() - kShrinkStepPoints);
    }
  }
  QString elided;
  if (!FitsWhole(whole, font)) {
    const QFontMetrics metrics(font);
    if (overflow_ == Overflow::kKeepReason) {
      // One pixel less than LineWidth, so the elided text passes the same "+ 1" test that
      // FitsWhole applies.
      elided = ElideKeepingReason(whole, metrics, LineWidth() - 1);
    } else {
      elided = metrics.elidedText(
          whole, overflow_ == Overflow::kElideMiddle ? Qt::ElideMiddle : Qt::ElideRight,
          LineWidth() - 1);
    }
    // An empty elided_ means "shown whole", so a box too narrow for any character still gets "…"
    // rather than drawing the full text.
    if (elided.isEmpty()) elided = QStringLiteral("\u2026");
  }
  if (this->font() != font) setFont(font);
  elided_ = elided;
  // The start of the text in view, whatever the last edit left the cursor at.
  setCursorPosition(0);
  UpdateToolTip();
  update();
}

void FittedLineEdit::UpdateToolTip() {
  // The tooltip takes the details first, else the whole text while it is shortened, else nothing;
  // standing details follow after a blank line, or stand alone.
  const QString own = !details_.isEmpty() ? details_ : Elided() ? text() : QString();
  if (standing_details_.isEmpty() || own.isEmpty()) {
    setToolTip(own.isEmpty() ? standing_details_ : own);
    return;
  }
  setToolTip(own + QStringLiteral("\n\n") + standing_details_);
}

void FittedLineEdit::paintEvent(QPaintEvent* event) {
  // An empty elided_ means the text fits, so the line edit's own drawing is used.
  if (elided_.isEmpty()) {
    QLineEdit::paintEvent(event);
    return;
  }
  // Drawn as the line edit draws a text that fits: its panel, then the text where it would put
  // the first character.
  QPainter painter(this);
  QStyleOptionFrame option;
  initStyleOption(&option);
  style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
  const QRect area = TextArea(option);
  painter.setClipRect(area);
  const QFontMetrics metrics(font());
  // Centred vertically: with an area 20 px high and a font 15 px high, the line starts (20 - 15 +
  // 1) / 2 = 3 px down.
  const QRect line(area.x() + kInnerMargin, area.y() + (area.height() - metrics.height() + 1) / 2,
                   area.width() - 2 * kInnerMargin, metrics.height());
  painter.setPen(palette().color(QPalette::Text));
  painter.drawText(
      line, Qt::AlignTop | Qt::TextSingleLine | (alignment() & Qt::AlignHorizontal_Mask), elided_);
}

void FittedLineEdit::resizeEvent(QResizeEvent* event) {
  QLineEdit::resizeEvent(event);
  // Refit follows the base resize so that LineWidth measures the new size.
  Refit();
}

void ElidedLabel::ShowText(const QString& text) {
  setText(text);
  UpdateToolTip();
}

QString ElidedLabel::DisplayedText() const {
  const QRect area =
      contentsRect().marginsRemoved(QMargins(margin(), margin(), margin(), margin()));
  // Middle elision within the contents rectangle, with margin() taken off every side; this is
  // recomputed on every call, not cached.
  return fontMetrics().elidedText(text(), Qt::ElideMiddle, area.width());
}

void ElidedLabel::paintEvent(QPaintEvent* event) {
  const QString shown = DisplayedText();
  // A text that fits is left to QLabel's own drawing.
  if (shown == text()) {
    QLabel::paintEvent(event);
    return;
  }
  QPainter painter(this);
  drawFrame(&painter);
  const QRect area =
      contentsRect().marginsRemoved(QMargins(margin(), margin(), margin(), margin()));
  style()->drawItemText(&painter, area, QStyle::visualAlignment(layoutDirection(), alignment()),
                        palette(), isEnabled(), shown, foregroundRole());
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  // A new width can change whether the text is cut, so the tooltip is recomputed; paintEvent
  // elides afresh.
  UpdateToolTip();
}

// The whole text is the tooltip only while what is drawn differs from it.
void ElidedLabel::UpdateToolTip() { setToolTip(DisplayedText() != text() ? text() : QString()); }

}  // namespace oribi2::ui
