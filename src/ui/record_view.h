#pragma once

#include <QObject>
#include <QString>
#include <cstdint>

#include "run/log_decoder.h"

namespace oribi2::ui {

class Form1;

// The channel charted at the end of every run: the battery voltage.
inline constexpr int kRunEndChartChannel = 5;

// "#7 / 120": the position and the number of records.
QString PositionText(std::int64_t position, std::int64_t record_count);

// Shows one record of the batch in the panel, chosen with the scroll bar, and refreshes
// navigation, chart and view at the end of every run.
class RecordView : public QObject, public DecodeRunListener {
 public:
  explicit RecordView(Form1& form);

  // Writes the 31 value boxes and the uptime line for record n; a position outside the batch
  // (none decoded yet, or beyond the records decoded so far) shows empty boxes.
  void ShowRecord(std::int64_t n);
  // The scroll bar's change: the position text, then the record at the position.
  void HScroll1_Change();

  void RunStarted() override {}
  void FrameDone() override {}
  // The run-end refresh.
  void RunFinished(std::int64_t record_count) override;

 protected:
  // With the scroll bar focused: arrows step one record, Page Up and Page Down ten, Home and
  // End go to the first and last.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Form1& form_;
};

}  // namespace oribi2::ui
