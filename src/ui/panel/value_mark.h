// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QWidget>

#include "limits/limits.h"
#include "ui/common/limit_texts.h"

namespace oribi2::ui {

class FittedLineEdit;

// The mark of a value outside its limits, drawn over its value box: a border (dashed in a
// yellow band, solid and double beyond a red limit) and, before the value, a triangle pointing
// the way the value has gone (hollow for yellow, filled for red). It takes nothing of the
// box's background, which shows the charted channel, and tells the bands apart by pattern and
// shape as well as by colour. The value keeps its fitting rules in the room left beside the
// triangle.
class ValueMarkOverlay : public QWidget {
  Q_OBJECT

 public:
  // Width the triangle takes from the value's room.
  static constexpr int kSymbolRoom = 8;

  explicit ValueMarkOverlay(FittedLineEdit* box);

  LimitJudgement Judgement() const { return judgement_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  friend void ShowValueMark(FittedLineEdit* box, const ValueMark& mark);
  void Set(LimitJudgement judgement);

  LimitJudgement judgement_;
};

// Marks `box` as `mark` says (a nominal value: no mark) and gives it the mark's tooltip.
void ShowValueMark(FittedLineEdit* box, const ValueMark& mark);
// The mark `box` shows.
LimitJudgement ShownValueMark(const FittedLineEdit* box);

}  // namespace oribi2::ui
