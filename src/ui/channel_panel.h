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

// The group boxes of the channel panel, each holding the rows of a few channels.
enum class Group { kBattery, kCounters, kStatus, kXAxis, kYAxis, kZAxis, kMagneticField };
inline constexpr int kGroupCount = 7;

// Placement of one channel row, in twips relative to its group box. The row's four controls
// share its top; most rows use the default widths.
struct ChannelRowPlacement {
  int ch;
  Group group;
  int top;
  int shift = 0;  // the right-hand row of the magnetic field stands further right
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

// The channel group boxes, indexed by Group, and the controls of each channel's row, indexed
// by channel number: the button that charts the channel, its name, its value and its unit.
struct ChannelPanel {
  std::array<QGroupBox*, kGroupCount> groups{};
  std::array<QRadioButton*, kChannelCount> chart_choices{};
  std::array<QLabel*, kChannelCount> channel_names{};
  std::array<FittedLineEdit*, kChannelCount> value_boxes{};
  std::array<QLabel*, kChannelCount> unit_labels{};
  // The uptime of the record on show, or the log being decoded.
  ElidedLabel* uptime_line = nullptr;

  QGroupBox* GroupBox(Group group) const { return groups[static_cast<std::size_t>(group)]; }
};

// Builds the group boxes and rows on `client` (the window's area below the menu bar). Rows
// start empty; `regular` is the font of their texts.
ChannelPanel BuildChannelPanel(QWidget* client, const QFont& regular);

// Writes every channel's name and unit from the channel table into its row.
void ShowChannelNames(ChannelPanel& panel);

}  // namespace oribi2::ui
