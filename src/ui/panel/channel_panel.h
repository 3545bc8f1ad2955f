// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <array>

#include "decoding/telemetry_record.h"
#include "ui/common/fitted_text.h"
#include "ui/common/window_layout.h"

class QGroupBox;
class QLabel;
class QRadioButton;
class QWidget;

namespace oribi2::ui {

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
