// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <cstdint>

#include "ui/common/batch_model.h"
#include "ui/common/window_view.h"

namespace oribi2::ui {

// The panel as a view of the batch: the record on show with its marks against the limits, its
// uptime and time, and the position text; emptied when a new batch starts.
class RecordView : public QObject {
 public:
  RecordView(BatchModel& model, WindowView& window);

  // Writes the 31 value boxes and the uptime line for record n; a position outside the batch
  // (none decoded yet, or beyond the records decoded so far) shows empty boxes.
  void ShowRecord(std::int64_t n);

 private:
  // The position text, then the record.
  void OnPositionChanged(int position);

  BatchModel& model_;
  WindowView& window_;
};

}  // namespace oribi2::ui
