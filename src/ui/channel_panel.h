#pragma once

#include <QFont>
#include <array>

#include "decoding/telemetry_record.h"
#include "ui/fitted_text.h"

class QGroupBox;
class QLabel;
class QRadioButton;
class QWidget;

namespace oribi2::ui {

// Placement of one channel row, in twips relative to its group box. The row's four controls
// share its top; most rows use the default widths.
struct ChannelRowPlacement {
  int ch;
  int frame;  // 2 to 8: the group box FrameN
  int top;
  int shift = 0;  // the right-hand row of Frame8 stands further right
  int label_width = 1455;
  int text_width = 735;
  int unit_left = 2880;
  int unit_width = 495;
};
inline constexpr int kOptionLeft = 120;
inline constexpr int kLabelLeft = 480;
inline constexpr int kTextLeft = 2040;
inline constexpr int kRowLabelHeight = 255;
inline constexpr int kRowTextHeight = 285;

const std::array<ChannelRowPlacement, kChannelCount>& ChannelRows();
const ChannelRowPlacement& ChannelRow(int ch);

// The seven channel group boxes and their per-channel controls, indexed by channel number.
struct ChannelPanel {
  std::array<QGroupBox*, 9> Frame{};  // Frame[2] to Frame[8]; 0 and 1 stay null
  std::array<QRadioButton*, kChannelCount> Option1{};
  std::array<QLabel*, kChannelCount> Label1{};
  std::array<FittedLineEdit*, kChannelCount> Text1{};
  std::array<QLabel*, kChannelCount> Label2{};
  ElidedLabel* Label3 = nullptr;
};

// Builds the group boxes and rows on `client` (the window's area below the menu bar). Rows
// start empty; `regular` is the font of their texts.
ChannelPanel BuildChannelPanel(QWidget* client, const QFont& regular);

// Writes every channel's label and unit from the channel table into Label1 and Label2.
void InitChannelLabels(ChannelPanel& panel);

}  // namespace oribi2::ui
