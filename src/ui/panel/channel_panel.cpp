// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/panel/channel_panel.h"

#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <vector>

#include "decoding/channel_table.h"
#include "ui/common/ui_style.h"

namespace oribi2::ui {

namespace {

// Reads the channel table's texts as Latin-1, one character per byte, using the view's own size,
// so the text needs no terminating NUL.
QString Latin1(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// Builds the group boxes first, because each row's controls are parented to
// `panel.GroupBox(row.group)`, which stays null until the first loop has filled `panel.groups`.
// Every widget gets a parent, so Qt deletes it with the client, and the returned panel holds plain
// pointers only.
ChannelPanel BuildChannelPanel(QWidget* client, const QFont& regular) {
  ChannelPanel panel;
  const QFont caption_font = UiFont(kRegularPoints, true);
  for (const ChannelGroupPlacement& layout : kChannelGroups) {
    auto* box = new QGroupBox(QString::fromLatin1(layout.caption), client);
    box->setObjectName(QString::fromLatin1(layout.object_name));
    box->setGeometry(Px(layout.twips));
    box->setFont(caption_font);
    // Sets the caption grey for both the WindowText and Text roles, so the title keeps its grey
    // under either role a style may draw it with.
    QPalette palette = box->palette();
    palette.setColor(QPalette::WindowText, kCaptionGrey);
    palette.setColor(QPalette::Text, kCaptionGrey);
    box->setPalette(palette);
    panel.groups[static_cast<std::size_t>(layout.group)] = box;
  }

  // The 19-character names are the tightest fit of the panel; their trailing spaces draw
  // nothing, so they take no room.
  std::vector<std::pair<QString, int>> name_fits;
  // Pairs each channel's label, without its trailing spaces, with the pixel width of its name
  // label, so the names can be fitted together.
  for (const ChannelRowPlacement& row : kChannelRows) {
    name_fits.emplace_back(Latin1(Channel(row.ch).label).trimmed(), Px(row.name_width_twips));
  }
  // Gives every name one shared font, the one that lets all of them fit, so the names stay alike
  // in size instead of each shrinking on its own.
  const QFont name_font = ShrinkToFit(regular, name_fits);

  for (const ChannelRowPlacement& row : kChannelRows) {
    const auto i = static_cast<std::size_t>(row.ch);
    QGroupBox* box = panel.GroupBox(row.group);
    // Builds the index suffix, e.g. "(5)" for channel 5, which makes object names such as
    // "ChartChoice(5)" and "ValueBox(5)".
    const QString index = QStringLiteral("(%1)").arg(row.ch);

    auto* choice = new QRadioButton(box);
    choice->setObjectName(QStringLiteral("ChartChoice") + index);
    // Adds `shift` to the left edge of all four controls in the row, so it moves the whole row
    // sideways without changing its widths.
    const int shift = row.shift_twips;
    choice->setGeometry(Px(QRect(kChartChoiceLeftTwips + shift, row.top_twips,
                                 kChartChoiceWidthTwips, kRowLabelHeightTwips)));
    choice->setFont(regular);
    UseStandardTextColours(choice);

    auto* name = new QLabel(box);
    name->setObjectName(QStringLiteral("ChannelName") + index);
    name->setGeometry(Px(QRect(kChannelNameLeftTwips + shift, row.top_twips, row.name_width_twips,
                               kRowLabelHeightTwips)));
    name->setFont(name_font);
    UseStandardTextColours(name);

    auto* value = new FittedLineEdit(FittedLineEdit::Overflow::kShrinkThenElideEnd, regular, box);
    value->setObjectName(QStringLiteral("ValueBox") + index);
    // A pixel more on each side than a line edit leaves: seven digits in the narrow boxes.
    value->setTextMargins(-1, 0, -1, 0);
    value->setGeometry(Px(QRect(kValueBoxLeftTwips + shift, row.top_twips, row.value_width_twips,
                                kValueBoxHeightTwips)));
    // The box keeps its white (or the highlight's yellow) under any theme, and so its text
    // keeps a dark colour: a dark theme's light text would vanish on it.
    QPalette palette = value->palette();
    palette.setColor(QPalette::Base, kValueWhite);
    for (auto role : {QPalette::Text, QPalette::WindowText}) palette.setColor(role, kValueText);
    value->setPalette(palette);

    auto* unit = new QLabel(box);
    unit->setObjectName(QStringLiteral("UnitLabel") + index);
    unit->setGeometry(Px(QRect(row.unit_left_twips + shift, row.top_twips, row.unit_width_twips,
                               kRowLabelHeightTwips)));
    unit->setFont(regular);
    UseStandardTextColours(unit);

    panel.chart_choices[i] = choice;
    panel.channel_names[i] = name;
    panel.value_boxes[i] = value;
    panel.unit_labels[i] = unit;
  }
  // The battery voltage is the charted channel when the panel is first built.
  panel.chart_choices[channel::kBatteryVoltage]->setChecked(true);

  // The uptime line sits in the counters group and is an ElidedLabel, so a text too long for it is
  // shortened rather than cut.
  auto* uptime = new ElidedLabel(panel.GroupBox(Group::kCounters));
  uptime->setObjectName(QStringLiteral("UptimeLine"));
  uptime->setGeometry(Px(kUptimeLineTwips));
  uptime->setFont(regular);
  UseStandardTextColours(uptime);
  panel.uptime_line = uptime;
  return panel;
}

// Writes the labels untrimmed; their trailing spaces draw nothing, so the fit measured on the
// trimmed names still holds.
void ShowChannelNames(ChannelPanel& panel) {
  for (int ch = 0; ch < kChannelCount; ++ch) {
    panel.channel_names[static_cast<std::size_t>(ch)]->setText(Latin1(Channel(ch).label));
  }
  for (int ch = 0; ch < kChannelCount; ++ch) {
    panel.unit_labels[static_cast<std::size_t>(ch)]->setText(Latin1(Channel(ch).unit));
  }
}

}  // namespace oribi2::ui
