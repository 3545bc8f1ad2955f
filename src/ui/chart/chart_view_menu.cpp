// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chart/chart_view_menu.h"

#include <QAction>
#include <QActionGroup>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>
#include <algorithm>
#include <vector>

#include "decoding/channel_table.h"
#include "ui/chart/channel_chart.h"
#include "ui/common/access_keys.h"
#include "ui/common/window_layout.h"

namespace oribi2::ui {

namespace {

QString Latin1(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// Record i is read from the store's 1-based numbering into index i - 1. For example, 3 records
// fill times[0..2] from records 1 to 3; an empty store gives an empty vector.
std::vector<RecordTime> RecordTimes(const RecordStore& store) {
  std::vector<RecordTime> times(static_cast<std::size_t>(store.RecordCount()));
  for (std::size_t i = 0; i < times.size(); ++i) {
    times[i] = store.Records(static_cast<std::int64_t>(i) + 1).time;
  }
  return times;
}

// The entries are appended to the existing `menu`, after a separator. The zone starts as the one
// remembered last, and the menu is the object's parent.
ChartViewMenu::ChartViewMenu(QMenu& menu, ChannelChart& chart, const BatchModel& model,
                             std::function<void(const TimeDisplay&)> zone_changed)
    : QObject(&menu),
      chart_(chart),
      model_(model),
      zone_changed_(std::move(zone_changed)),
      display_(TimeDisplay::Remembered()) {
  menu.addSeparator();
  time_axis_action_ = menu.addAction(QStringLiteral("&Time Axis"));
  time_axis_action_->setObjectName(QStringLiteral("TimeAxisAction"));
  time_axis_action_->setCheckable(true);
  // Toggling goes through SetTimeAxis, which changes the check only when it differs, so the signal
  // it raises re-enters once and stops.
  connect(time_axis_action_, &QAction::toggled, this, [this](bool on) { SetTimeAxis(on); });

  second_menu_ = menu.addMenu(QStringLiteral("&Second Channel"));
  second_menu_->setObjectName(QStringLiteral("SecondChannelMenu"));
  // The channels by the panel's group boxes, in the panel's order: short lists, each entry with
  // an access key of its own.
  QStringList group_captions;
  for (const ChannelGroupPlacement& group : kChannelGroups) {
    group_captions.append(QString::fromLatin1(group.caption));
  }
  // Access keys are assigned across all group captions together, so each group submenu gets a key
  // of its own.
  group_captions = WithAccessKeys(group_captions);
  for (std::size_t g = 0; g < kChannelGroups.size(); ++g) {
    QMenu* group_menu = second_menu_->addMenu(group_captions[static_cast<qsizetype>(g)]);
    group_menu->setObjectName(QStringLiteral("SecondChannel") +
                              QString::fromLatin1(kChannelGroups[g].object_name));
    std::vector<ChannelRowPlacement> rows;
    for (const ChannelRowPlacement& row : kChannelRows) {
      if (row.group == kChannelGroups[g].group) rows.push_back(row);
    }
    // Rows are sorted by top_twips, then shift_twips, with ties keeping table order. For example,
    // rows at top 200 with shifts 0 and 1500 list shift 0 first.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
      return a.top_twips != b.top_twips ? a.top_twips < b.top_twips
                                        : a.shift_twips < b.shift_twips;
    });
    QStringList captions;
    for (const ChannelRowPlacement& row : rows) {
      // The caption is "label (unit)", and the parentheses are left out when the unit is empty
      // after trimming.
      QString caption = Latin1(Channel(row.ch).label).trimmed();
      const QString unit = Latin1(Channel(row.ch).unit).trimmed();
      if (!unit.isEmpty()) caption += QStringLiteral(" (") + unit + QLatin1Char(')');
      captions.append(caption);
    }
    captions = WithAccessKeys(captions);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const int ch = rows[i].ch;
      QAction* action = group_menu->addAction(captions[static_cast<qsizetype>(i)]);
      // The object name carries the channel number, for example "SecondChannel(12)".
      action->setObjectName(QStringLiteral("SecondChannel(%1)").arg(ch));
      connect(action, &QAction::triggered, this, [this, ch] { SetSecondChannel(ch); });
    }
  }
  remove_second_action_ = menu.addAction(QStringLiteral("&Remove Second Channel"));
  remove_second_action_->setObjectName(QStringLiteral("RemoveSecondChannelAction"));
  // This entry is enabled only while a second channel is shown; SetSecondChannel keeps it in step.
  remove_second_action_->setEnabled(false);
  connect(remove_second_action_, &QAction::triggered, this, [this] { SetSecondChannel(-1); });

  menu.addSeparator();
  // The action group makes the two time-zone entries exclusive: checking one unchecks the other.
  auto* zones = new QActionGroup(this);
  utc_action_ = menu.addAction(QStringLiteral("Times in &UTC"));
  utc_action_->setObjectName(QStringLiteral("UtcTimesAction"));
  local_action_ = menu.addAction(QStringLiteral("Times in &Local Time"));
  local_action_->setObjectName(QStringLiteral("LocalTimesAction"));
  for (QAction* action : {utc_action_, local_action_}) {
    action->setCheckable(true);
    zones->addAction(action);
  }
  (display_.Shown() == TimeDisplay::Zone::kUtc ? utc_action_ : local_action_)->setChecked(true);
  connect(utc_action_, &QAction::triggered, this, [this] { ShowZone(TimeDisplay::Zone::kUtc); });
  connect(local_action_, &QAction::triggered, this,
          [this] { ShowZone(TimeDisplay::Zone::kLocal); });
  // The chart gets the remembered zone at once, before the user touches the menu.
  chart_.SetTimeDisplay(display_);
}

void ChartViewMenu::ShowZone(TimeDisplay::Zone zone) {
  display_.Show(zone);
  // The choice is remembered for next time, and the entry is checked here too, for calls that do
  // not come from the menu.
  TimeDisplay::Remember(zone);
  (zone == TimeDisplay::Zone::kUtc ? utc_action_ : local_action_)->setChecked(true);
  chart_.SetTimeDisplay(display_);
  // The callback runs only if one was given, after the chart already shows the new zone.
  if (zone_changed_) zone_changed_(display_);
}

void ChartViewMenu::SetTimeAxis(bool on) {
  // Calls from outside the menu keep the check mark in step with the axis.
  if (time_axis_action_->isChecked() != on) time_axis_action_->setChecked(on);
  chart_.SetAxis(on ? ChannelChart::Axis::kTime : ChannelChart::Axis::kRecord);
}

void ChartViewMenu::SetSecondChannel(int ch) {
  // `second_` is stored first so that Refill and the feed's Extend see the channel; -1 removes it
  // and disables the Remove entry.
  second_ = ch;
  remove_second_action_->setEnabled(ch >= 0);
  if (ch < 0) {
    chart_.RemoveSecond();
    return;
  }
  // The second channel's whole history is read from the store, with its own caption and unit.
  chart_.SetSecondRows(ChannelHistory(model_.Store(), ch), Latin1(Channel(ch).label),
                       Latin1(Channel(ch).unit));
}

void ChartViewMenu::Refill() {
  // Refill does nothing without a second channel; otherwise it rereads that channel over the
  // records now in the batch.
  if (second_ >= 0) SetSecondChannel(second_);
}

void ChartViewMenu::WatchChartChoice(QRadioButton* button, int ch) {
  // The channel number rides on the button as a dynamic property, read back in eventFilter.
  button->setProperty("chartChannel", ch);
  button->installEventFilter(this);
}

bool ChartViewMenu::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // Only mouse presses, releases and double-clicks are examined; every other event passes through
  // unchanged.
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
      type != QEvent::MouseButtonDblClick) {
    return QObject::eventFilter(watched, event);
  }
  const auto* mouse = static_cast<QMouseEvent*>(event);
  if (mouse->button() != Qt::LeftButton || !(mouse->modifiers() & Qt::ControlModifier)) {
    return QObject::eventFilter(watched, event);
  }
  // The button never sees the click: the first channel and the buttons stay as they were.
  if (type == QEvent::MouseButtonRelease) {
    const auto* button = static_cast<QWidget*>(watched);
    if (button->rect().contains(mouse->position().toPoint())) {
      SetSecondChannel(watched->property("chartChannel").toInt());
    }
  }
  return true;
}

}  // namespace oribi2::ui
