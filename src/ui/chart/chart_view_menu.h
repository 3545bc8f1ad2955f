// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <functional>
#include <vector>

#include "decoding/telemetry_record.h"
#include "batch/log_decoder.h"
#include "ui/common/batch_model.h"
#include "ui/common/time_display.h"

class QAction;
class QActionGroup;
class QMenu;
class QRadioButton;

namespace oribi2::ui {

class ChannelChart;

// Every record's time, record i at [i - 1].
std::vector<RecordTime> RecordTimes(const RecordStore& store);

// The chart's view entries of its context menu: "Time Axis" (the record number is the
// default), "Second Channel" with a channel to add beside the first, "Remove Second Channel",
// and "Times in UTC" or "Times in Local Time" for every time the window shows, remembered.
// Ctrl+click on a channel's chart button adds that channel as the second too.
class ChartViewMenu : public QObject {
  Q_OBJECT

 public:
  // `zone_changed` is told the zone chosen, to write the window's other times in it.
  ChartViewMenu(QMenu& menu, ChannelChart& chart, const BatchModel& model,
                std::function<void(const TimeDisplay&)> zone_changed);

  const TimeDisplay& Times() const { return display_; }
  void ShowZone(TimeDisplay::Zone zone);
  void SetTimeAxis(bool on);

  // Channel `ch` as the second (-1: none), charted over the records of the batch.
  void SetSecondChannel(int ch);
  int SecondChannel() const { return second_; }
  // After the chart was filled again: the second channel follows the records.
  void Refill();

  // Ctrl+click on `button` adds channel `ch` as the second and leaves the buttons as they were.
  void WatchChartChoice(QRadioButton* button, int ch);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ChannelChart& chart_;
  const BatchModel& model_;
  std::function<void(const TimeDisplay&)> zone_changed_;
  TimeDisplay display_;
  int second_ = -1;
  QAction* time_axis_action_ = nullptr;
  QAction* utc_action_ = nullptr;
  QAction* local_action_ = nullptr;
  QAction* remove_second_action_ = nullptr;
  QMenu* second_menu_ = nullptr;
};

}  // namespace oribi2::ui
