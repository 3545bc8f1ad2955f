// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QString>

class QStyleOptionFrame;

namespace oribi2::ui {

// Smallest size a value is shrunk to before it is cut: still readable on the panel.
inline constexpr double kFloorPoints = 6.5;

// A read-only line edit that never shows a text by its tail, which a plain line edit does once
// the text is wider than the box (a cut-off minus sign makes another number). The text itself
// stays whole: what the box draws may be shorter, and then the tooltip holds the whole text.
class FittedLineEdit : public QLineEdit {
  Q_OBJECT

 public:
  enum class Overflow {
    // Smaller sizes of the font down to kFloorPoints, then the start and "…": values.
    kShrinkThenElideEnd,
    // The start and the end with "…" between them, at the box's font: paths.
    kElideMiddle,
    // What the text is about (up to its first ": ") and its end, where the reason stands, with
    // "…" for what lies between them: messages.
    kKeepReason,
  };

  FittedLineEdit(Overflow overflow, const QFont& font, QWidget* parent = nullptr);

  // The text as drawn: the whole text, or its shortened form.
  QString DisplayedText() const { return elided_.isEmpty() ? text() : elided_; }
  bool Elided() const { return !elided_.isEmpty(); }

  // A tooltip for the current text that says more than the text (a batch's details); it goes
  // when the text changes. Empty: the tooltip is the whole text while it is shortened.
  void SetDetails(const QString& details);

  // A part of the tooltip that stays whatever the text (the batch against its limits), after
  // the details or the whole text.
  void SetStandingDetails(const QString& details);

  // The text's margins, the text fitted again into the room they leave.
  void SetTextMargins(int left, int top, int right, int bottom);

  // Width the box needs to draw `text` whole at its font.
  int WidthForWhole(const QString& text) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Pixels a line edit keeps free on both sides of its text, inside its margins.
  static constexpr int kInnerMargin = 2;

  void Refit();
  void UpdateToolTip();
  QRect TextArea(const QStyleOptionFrame& option) const;
  // Width inside the margins that the text is drawn in.
  int LineWidth() const;
  bool FitsWhole(const QString& text, const QFont& font) const;

  Overflow overflow_;
  QFont full_font_;
  QString elided_;
  QString details_;
  QString standing_details_;
};

// `whole` shortened to `width` pixels at `metrics` keeping its subject and its reason, as
// FittedLineEdit::Overflow::kKeepReason draws it.
QString ElideKeepingReason(const QString& whole, const QFontMetrics& metrics, int width);

// A label whose text, when wider than the label, is drawn with its middle replaced by "…"
// rather than cut at an edge; the tooltip then holds the whole text.
class ElidedLabel : public QLabel {
  Q_OBJECT

 public:
  explicit ElidedLabel(QWidget* parent = nullptr) : QLabel(parent) {}

  // Sets the text and the tooltip that goes with it.
  void ShowText(const QString& text);
  QString DisplayedText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void UpdateToolTip();
};

}  // namespace oribi2::ui
