/*
 * Builds the channel panel: seven captioned group boxes, then one row of four controls per channel
 * (chart choice button, name, value box, unit) inside its group, plus an uptime line. All
 * placement comes from two tables in twips, converted by TwipRect. The row table is indexed by
 * channel number, so both the building loop and ShowChannelNames walk channels in number order.
 * BuildChannelPanel leaves the names and units empty, and ShowChannelNames fills them afterwards.
 */
#include "ui/channel_panel.h"

#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <vector>

#include "decoding/channel_table.h"
#include "ui/ui_style.h"

namespace oribi2::ui {

namespace {

// Placement of one group box: its Group slot, object name, caption, and rectangle.
struct GroupLayout {
  Group group;
  const char* name;
  const char* caption;
  QRect twips;  // left, top, width, height
};

// Three boxes across in two bands, with the magnetic field box under them spanning all three: 120
// + 10695 = 10815 = 7320 + 3495, the right edge of the right-hand column.
constexpr GroupLayout kGroups[] = {
    {Group::kBattery, "BatteryGroup", "Battery", QRect(120, 240, 3495, 1935)},
    {Group::kCounters, "CountersGroup", "Counters", QRect(3720, 240, 3495, 1935)},
    {Group::kStatus, "StatusGroup", "Status", QRect(7320, 240, 3495, 1935)},
    {Group::kXAxis, "XAxisGroup", "X-Axis", QRect(120, 2280, 3495, 1695)},
    {Group::kYAxis, "YAxisGroup", "Y-Axis", QRect(3720, 2280, 3495, 1695)},
    {Group::kZAxis, "ZAxisGroup", "Z-Axis", QRect(7320, 2280, 3495, 1695)},
    {Group::kMagneticField, "MagneticFieldGroup", "Magnetic field (calculated)",
     QRect(120, 4080, 10695, 735)},
};

// Built at compile time from a list in panel order, with each placement stored at its channel
// number. A slot not named in the list keeps the default placement. The list names each of
// channels 0 to 30 once.
constexpr std::array<ChannelRowPlacement, kChannelCount> kRows = [] {
  std::array<ChannelRowPlacement, kChannelCount> rows{};
  using enum Group;
  const ChannelRowPlacement list[] = {
      // Battery
      {.ch = 5, .group = kBattery, .top = 360},
      {.ch = 15, .group = kBattery, .top = 600},
      {.ch = 16, .group = kBattery, .top = 840},
      {.ch = 17, .group = kBattery, .top = 1080},
      {.ch = 18, .group = kBattery, .top = 1320},
      {.ch = 28, .group = kBattery, .top = 1560},
      // Counters: wide value boxes, narrow empty unit boxes
      {.ch = 0,
       .group = kCounters,
       .top = 360,
       .text_width = 1095,
       .unit_left = 3240,
       .unit_width = 135},
      {.ch = 1,
       .group = kCounters,
       .top = 600,
       .text_width = 1095,
       .unit_left = 3240,
       .unit_width = 135},
      {.ch = 3,
       .group = kCounters,
       .top = 840,
       .text_width = 1095,
       .unit_left = 3120,
       .unit_width = 255},
      {.ch = 4, .group = kCounters, .top = 1080},
      // Status
      {.ch = 21, .group = kStatus, .top = 360},
      {.ch = 2, .group = kStatus, .top = 600, .unit_width = 375},
      {.ch = 20, .group = kStatus, .top = 960, .label_width = 1575, .unit_width = 375},
      {.ch = 19, .group = kStatus, .top = 1320, .unit_width = 375},
      // X-Axis
      {.ch = 6, .group = kXAxis, .top = 360},
      {.ch = 7, .group = kXAxis, .top = 600},
      {.ch = 8, .group = kXAxis, .top = 840},
      {.ch = 22, .group = kXAxis, .top = 1080},
      {.ch = 25, .group = kXAxis, .top = 1320},
      // Y-Axis
      {.ch = 9, .group = kYAxis, .top = 360, .unit_width = 375},
      {.ch = 10, .group = kYAxis, .top = 600, .unit_width = 375},
      {.ch = 11, .group = kYAxis, .top = 840, .unit_width = 375},
      {.ch = 23, .group = kYAxis, .top = 1080, .unit_width = 375},
      {.ch = 26, .group = kYAxis, .top = 1320},
      // Z-Axis
      {.ch = 12, .group = kZAxis, .top = 360},
      {.ch = 13, .group = kZAxis, .top = 600},
      {.ch = 14, .group = kZAxis, .top = 840},
      {.ch = 24, .group = kZAxis, .top = 1080, .unit_width = 375},
      {.ch = 27, .group = kZAxis, .top = 1320},
      // Magnetic field: two rows side by side
      {.ch = 29, .group = kMagneticField, .top = 360},
      {.ch = 30, .group = kMagneticField, .top = 360, .shift = 3600},
  };
  // Writing by row.ch rather than appending is what makes later lookups by channel number work,
  // whatever the list's order.
  for (const ChannelRowPlacement& row : list) rows[static_cast<std::size_t>(row.ch)] = row;
  return rows;
}();

// The length comes from the view, so `text` needs no terminator and may hold embedded characters.
QString Latin1(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// Both lookups index by channel number, as kRows is laid out.
const std::array<ChannelRowPlacement, kChannelCount>& ChannelRows() { return kRows; }
const ChannelRowPlacement& ChannelRow(int ch) { return kRows[static_cast<std::size_t>(ch)]; }

ChannelPanel BuildChannelPanel(QWidget* client, const QFont& regular) {
  ChannelPanel panel;
  const QFont caption_font = UiFont(kRegularPoints, true);
  for (const GroupLayout& layout : kGroups) {
    auto* box = new QGroupBox(QString::fromLatin1(layout.caption), client);
    box->setObjectName(QString::fromLatin1(layout.name));
    box->setGeometry(
        TwipRect(layout.twips.x(), layout.twips.y(), layout.twips.width(), layout.twips.height()));
    box->setFont(caption_font);
    QPalette palette = box->palette();
    palette.setColor(QPalette::WindowText, kCaptionGrey);
    palette.setColor(QPalette::Text, kCaptionGrey);
    box->setPalette(palette);
    // Stored by the box's Group value, so GroupBox() finds it whatever order kGroups lists the
    // boxes in.
    panel.groups[static_cast<std::size_t>(layout.group)] = box;
  }

  // The 19-character names are the tightest fit of the panel; their trailing spaces draw
  // nothing, so they take no room.
  std::vector<std::pair<QString, int>> name_fits;
  for (const ChannelRowPlacement& row : kRows) {
    // Each name is paired with its own label width, so names of different widths are checked
    // against different room.
    name_fits.emplace_back(Latin1(Channel(row.ch).label).trimmed(), Px(row.label_width));
  }
  // A single font serves all names, chosen so every name fits its own label.
  const QFont name_font = ShrinkToFit(regular, name_fits);

  for (const ChannelRowPlacement& row : kRows) {
    const auto i = static_cast<std::size_t>(row.ch);
    QGroupBox* box = panel.GroupBox(row.group);
    // A suffix such as "(5)" for channel 5, giving each control a distinct object name.
    const QString index = QStringLiteral("(%1)").arg(row.ch);

    auto* choice = new QRadioButton(box);
    choice->setObjectName(QStringLiteral("ChartChoice") + index);
    // The button, name, value and unit of a row all share row.top. The `shift` value moves channel
    // 30 to the right half of the magnetic field box.
    choice->setGeometry(TwipRect(kOptionLeft + row.shift, row.top, 255, kRowLabelHeight));
    choice->setFont(regular);
    UseStandardTextColours(choice);

    auto* name = new QLabel(box);
    name->setObjectName(QStringLiteral("ChannelName") + index);
    name->setGeometry(TwipRect(kLabelLeft + row.shift, row.top, row.label_width, kRowLabelHeight));
    name->setFont(name_font);
    UseStandardTextColours(name);

    // Value boxes use the regular font, not the shrunk name font.
    auto* value = new FittedLineEdit(FittedLineEdit::Overflow::kShrinkThenElideEnd, regular, box);
    value->setObjectName(QStringLiteral("ValueBox") + index);
    // A pixel more on each side than a line edit leaves: seven digits in the narrow boxes.
    value->setTextMargins(-1, 0, -1, 0);
    // Value boxes are 285 twips tall, 30 more than the labels beside them, both measured from the
    // same top.
    value->setGeometry(TwipRect(kTextLeft + row.shift, row.top, row.text_width, kRowTextHeight));
    UseStandardTextColours(value);
    QPalette palette = value->palette();
    palette.setColor(QPalette::Base, kValueWhite);
    value->setPalette(palette);

    auto* unit = new QLabel(box);
    unit->setObjectName(QStringLiteral("UnitLabel") + index);
    // For channel 30 the unit stands at 2880 + 3600 = 6480 twips.
    unit->setGeometry(
        TwipRect(row.unit_left + row.shift, row.top, row.unit_width, kRowLabelHeight));
    unit->setFont(regular);
    UseStandardTextColours(unit);

    panel.chart_choices[i] = choice;
    panel.channel_names[i] = name;
    panel.value_boxes[i] = value;
    panel.unit_labels[i] = unit;
  }
  // A chart choice starts selected: the battery voltage channel.
  panel.chart_choices[channel::kBatteryVoltage]->setChecked(true);

  // Placed at top 1560 in the Counters box, below that box's last channel row at 1080.
  auto* uptime = new ElidedLabel(panel.GroupBox(Group::kCounters));
  uptime->setObjectName(QStringLiteral("UptimeLine"));
  uptime->setGeometry(TwipRect(480, 1560, 2775, 255));
  uptime->setFont(regular);
  UseStandardTextColours(uptime);
  panel.uptime_line = uptime;
  return panel;
}

// Unlike the fitting in BuildChannelPanel, the labels here keep their untrimmed text; per that
// comment, the trailing spaces draw nothing.
void ShowChannelNames(ChannelPanel& panel) {
  for (int ch = 0; ch < kChannelCount; ++ch) {
    panel.channel_names[static_cast<std::size_t>(ch)]->setText(Latin1(Channel(ch).label));
  }
  for (int ch = 0; ch < kChannelCount; ++ch) {
    panel.unit_labels[static_cast<std::size_t>(ch)]->setText(Latin1(Channel(ch).unit));
  }
}

}  // namespace oribi2::ui
