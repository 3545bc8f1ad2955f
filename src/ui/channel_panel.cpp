#include "ui/channel_panel.h"

#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <vector>

#include "decoding/channel_table.h"
#include "ui/ui_style.h"

namespace oribi2::ui {

namespace {

struct FrameLayout {
  int n;
  const char* caption;
  QRect twips;  // left, top, width, height
};

constexpr FrameLayout kFrames[] = {
    {2, "Battery", QRect(120, 240, 3495, 1935)},
    {3, "Counters", QRect(3720, 240, 3495, 1935)},
    {4, "Status", QRect(7320, 240, 3495, 1935)},
    {5, "X-Axis", QRect(120, 2280, 3495, 1695)},
    {6, "Y-Axis", QRect(3720, 2280, 3495, 1695)},
    {7, "Z-Axis", QRect(7320, 2280, 3495, 1695)},
    {8, "Magnetic field (calculated)", QRect(120, 4080, 10695, 735)},
};

constexpr std::array<ChannelRowPlacement, kChannelCount> kRows = [] {
  std::array<ChannelRowPlacement, kChannelCount> rows{};
  const ChannelRowPlacement list[] = {
      // Battery
      {.ch = 5, .frame = 2, .top = 360},
      {.ch = 15, .frame = 2, .top = 600},
      {.ch = 16, .frame = 2, .top = 840},
      {.ch = 17, .frame = 2, .top = 1080},
      {.ch = 18, .frame = 2, .top = 1320},
      {.ch = 28, .frame = 2, .top = 1560},
      // Counters: wide value boxes, narrow empty unit boxes
      {.ch = 0, .frame = 3, .top = 360, .text_width = 1095, .unit_left = 3240, .unit_width = 135},
      {.ch = 1, .frame = 3, .top = 600, .text_width = 1095, .unit_left = 3240, .unit_width = 135},
      {.ch = 3, .frame = 3, .top = 840, .text_width = 1095, .unit_left = 3120, .unit_width = 255},
      {.ch = 4, .frame = 3, .top = 1080},
      // Status
      {.ch = 21, .frame = 4, .top = 360},
      {.ch = 2, .frame = 4, .top = 600, .unit_width = 375},
      {.ch = 20, .frame = 4, .top = 960, .label_width = 1575, .unit_width = 375},
      {.ch = 19, .frame = 4, .top = 1320, .unit_width = 375},
      // X-Axis
      {.ch = 6, .frame = 5, .top = 360},
      {.ch = 7, .frame = 5, .top = 600},
      {.ch = 8, .frame = 5, .top = 840},
      {.ch = 22, .frame = 5, .top = 1080},
      {.ch = 25, .frame = 5, .top = 1320},
      // Y-Axis
      {.ch = 9, .frame = 6, .top = 360, .unit_width = 375},
      {.ch = 10, .frame = 6, .top = 600, .unit_width = 375},
      {.ch = 11, .frame = 6, .top = 840, .unit_width = 375},
      {.ch = 23, .frame = 6, .top = 1080, .unit_width = 375},
      {.ch = 26, .frame = 6, .top = 1320},
      // Z-Axis
      {.ch = 12, .frame = 7, .top = 360},
      {.ch = 13, .frame = 7, .top = 600},
      {.ch = 14, .frame = 7, .top = 840},
      {.ch = 24, .frame = 7, .top = 1080, .unit_width = 375},
      {.ch = 27, .frame = 7, .top = 1320},
      // Magnetic field: two rows side by side
      {.ch = 29, .frame = 8, .top = 360},
      {.ch = 30, .frame = 8, .top = 360, .shift = 3600},
  };
  for (const ChannelRowPlacement& row : list) rows[static_cast<std::size_t>(row.ch)] = row;
  return rows;
}();

QString Latin1(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

const std::array<ChannelRowPlacement, kChannelCount>& ChannelRows() { return kRows; }
const ChannelRowPlacement& ChannelRow(int ch) { return kRows[static_cast<std::size_t>(ch)]; }

ChannelPanel BuildChannelPanel(QWidget* client, const QFont& regular) {
  ChannelPanel panel;
  const QFont caption_font = UiFont(kRegularPoints, true);
  for (const FrameLayout& frame_layout : kFrames) {
    auto* frame = new QGroupBox(QString::fromLatin1(frame_layout.caption), client);
    frame->setObjectName(QStringLiteral("Frame%1").arg(frame_layout.n));
    frame->setGeometry(TwipRect(frame_layout.twips.x(), frame_layout.twips.y(),
                                frame_layout.twips.width(), frame_layout.twips.height()));
    frame->setFont(caption_font);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::WindowText, kCaptionGrey);
    palette.setColor(QPalette::Text, kCaptionGrey);
    frame->setPalette(palette);
    panel.Frame[static_cast<std::size_t>(frame_layout.n)] = frame;
  }

  // The 19-character labels are the tightest fit of the panel; their trailing spaces draw
  // nothing, so they take no room.
  std::vector<std::pair<QString, int>> label_fits;
  for (const ChannelRowPlacement& row : kRows) {
    label_fits.emplace_back(Latin1(Channel(row.ch).label).trimmed(), Px(row.label_width));
  }
  const QFont label_font = ShrinkToFit(regular, label_fits);

  for (const ChannelRowPlacement& row : kRows) {
    const auto i = static_cast<std::size_t>(row.ch);
    QGroupBox* frame = panel.Frame[static_cast<std::size_t>(row.frame)];
    const QString index = QStringLiteral("(%1)").arg(row.ch);

    auto* option = new QRadioButton(frame);
    option->setObjectName(QStringLiteral("Option1") + index);
    option->setGeometry(TwipRect(kOptionLeft + row.shift, row.top, 255, kRowLabelHeight));
    option->setFont(regular);
    UseStandardTextColours(option);

    auto* label = new QLabel(frame);
    label->setObjectName(QStringLiteral("Label1") + index);
    label->setGeometry(TwipRect(kLabelLeft + row.shift, row.top, row.label_width, kRowLabelHeight));
    label->setFont(label_font);
    UseStandardTextColours(label);

    auto* text = new FittedLineEdit(FittedLineEdit::Overflow::kShrinkThenElideEnd, regular, frame);
    text->setObjectName(QStringLiteral("Text1") + index);
    // A pixel more on each side than a line edit leaves: seven digits in the narrow boxes.
    text->setTextMargins(-1, 0, -1, 0);
    text->setGeometry(TwipRect(kTextLeft + row.shift, row.top, row.text_width, kRowTextHeight));
    UseStandardTextColours(text);
    QPalette palette = text->palette();
    palette.setColor(QPalette::Base, kValueWhite);
    text->setPalette(palette);

    auto* unit = new QLabel(frame);
    unit->setObjectName(QStringLiteral("Label2") + index);
    unit->setGeometry(
        TwipRect(row.unit_left + row.shift, row.top, row.unit_width, kRowLabelHeight));
    unit->setFont(regular);
    UseStandardTextColours(unit);

    panel.Option1[i] = option;
    panel.Label1[i] = label;
    panel.Text1[i] = text;
    panel.Label2[i] = unit;
  }
  panel.Option1[channel::kBatteryVoltage]->setChecked(true);

  auto* label3 = new ElidedLabel(panel.Frame[3]);
  label3->setObjectName(QStringLiteral("Label3"));
  label3->setGeometry(TwipRect(480, 1560, 2775, 255));
  label3->setFont(regular);
  UseStandardTextColours(label3);
  panel.Label3 = label3;
  return panel;
}

void InitChannelLabels(ChannelPanel& panel) {
  for (int ch = 0; ch < kChannelCount; ++ch) {
    panel.Label1[static_cast<std::size_t>(ch)]->setText(Latin1(Channel(ch).label));
  }
  for (int ch = 0; ch < kChannelCount; ++ch) {
    panel.Label2[static_cast<std::size_t>(ch)]->setText(Latin1(Channel(ch).unit));
  }
}

}  // namespace oribi2::ui
