// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include "ui/common/batch_model.h"

namespace oribi2::ui {

class ChannelChart;
class ChartViewMenu;

// The chart as a view of the batch: the charted channel over the records, filled again when
// another channel is chosen, extended when records arrive, with the limits in use drawn.
class ChartFeed : public QObject {
 public:
  // `chart` and `view_menu` must outlive the feed.
  ChartFeed(BatchModel& model, ChannelChart& chart, ChartViewMenu& view_menu);

  // Charts channel `ch` over records 1 to RecordCount of the batch.
  void ChartChannel(int ch);
  // The chart takes the records added since it was filled, keeping the range in view unless
  // that ended at the last record.
  void Extend();

 private:
  BatchModel& model_;
  ChannelChart& chart_;
  ChartViewMenu& view_menu_;
  int charted_ = kRunEndChartChannel;
};

}  // namespace oribi2::ui
