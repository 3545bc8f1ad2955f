// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Plain C++ on purpose: what the chart draws is decided here, where it can be tested and
// measured without a window.
#include <array>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "decoding/telemetry_record.h"
#include "limits/limits.h"
#include "ui/chart/range_statistics.h"
#include "ui/chart/time_line.h"

namespace oribi2::ui {

// A gap narrower than this many pixels cannot be seen as a break: the line joins across it.
inline constexpr double kLeastGapPixels = 2.0;

// A point of a line in the values of the axes.
struct PlotPoint {
  double x = 0;
  double y = 0;
  bool operator==(const PlotPoint&) const = default;
};

// The points of a line to draw, in runs: each run is drawn joined, and runs are apart by a gap
// that breaks the line.
struct LineRuns {
  std::vector<std::vector<PlotPoint>> runs;
  // The lowest and highest value drawn inside the range; low > high when none is.
  double low_value = std::numeric_limits<double>::infinity();
  double high_value = -std::numeric_limits<double>::infinity();
  std::int64_t count = 0;  // points drawn
};

// A line over places 0 to size - 1 in ascending x: record numbers (x = place + 1), or the
// reception times of a time line, which also says where a long gap breaks the line.
struct LineSource {
  const std::vector<double>* values = nullptr;
  const TimeLine* time = nullptr;  // null: x is the record number

  std::int64_t Size() const { return static_cast<std::int64_t>(values->size()); }
  double X(std::int64_t k) const {
    return time != nullptr ? static_cast<double>(time->Millis(k)) : static_cast<double>(k + 1);
  }
  double Y(std::int64_t k) const { return (*values)[static_cast<std::size_t>(k)]; }
  bool BreaksBefore(std::int64_t k) const { return time != nullptr && time->BreaksBefore(k); }
};

// The one reduction of every line: places `first` to `end` - 1 of `line` for a plot `columns`
// pixels wide showing [low, high]. Few places are all kept; many keep, in every pixel column,
// their first, lowest, highest and last place in order, so every peak and dip still shows.
// Places outside [low, high] are kept as they come: the caller passes one on each side, so that
// the line runs on to the plot's edges.
LineRuns ReduceLine(const LineSource& line, std::int64_t first, std::int64_t end, double low,
                    double high, int columns);

// The points drawn outside a channel's limits, by band level.
struct LimitMarks {
  std::vector<PlotPoint> yellow;
  std::vector<PlotPoint> red;
};
LimitMarks MarkLimits(const LineRuns& drawn, const Limits& limits, int ch);

// What the chart shows, without the widget: one channel's value per record (and a second
// channel's), their times, the records in time order with the gaps that break their line, the
// statistics of any range of them, and the reduced lines to draw. Rows are records from 1.
class SeriesModel {
 public:
  enum class Axis { kRecord, kTime };

  // Replaces the values; the times set before stay, cut or padded to the rows.
  void SetRows(std::vector<double> values);
  void SetTimes(std::vector<RecordTime> times);
  void AppendRows(const std::vector<double>& values, const std::vector<RecordTime>& times,
                  const std::vector<double>& second_values);
  // The second channel's values, one per row.
  void SetSecond(std::vector<double> values);
  void RemoveSecond();
  bool HasSecond() const { return has_second_; }
  void SetAxis(Axis axis);
  Axis HorizontalAxis() const { return axis_; }

  std::int64_t RowCount() const { return static_cast<std::int64_t>(values_.size()); }
  double Value(std::int64_t i) const { return values_[static_cast<std::size_t>(i - 1)]; }
  double SecondValue(std::int64_t i) const {
    return second_values_[static_cast<std::size_t>(i - 1)];
  }
  const std::vector<RecordTime>& Times() const { return times_; }
  const TimeLine& Line() const { return line_; }

  // Places on the axis shown: every row on the record axis, the stamped ones in time order on
  // the time axis.
  std::int64_t Places() const { return axis_ == Axis::kTime ? line_.Count() : RowCount(); }
  double XOfPlace(std::int64_t k) const { return Source(0).X(k); }
  std::int64_t RecordOfPlace(std::int64_t k) const {
    return axis_ == Axis::kTime ? line_.Record(k) : k + 1;
  }
  // The x of row `record` on the axis shown; NaN when the time axis leaves it out.
  double XOfRecord(std::int64_t record) const;
  // The places shown over [low, high]: [first, end).
  std::pair<std::int64_t, std::int64_t> InView(double low, double high) const;

  // Line `which` (0: the first channel, 1: the second) over [low, high] for a plot `columns`
  // pixels wide, with one place beyond each side.
  LineRuns Reduce(int which, double low, double high, int columns) const;
  Statistics ViewStatistics(int which, double low, double high) const;

 private:
  LineSource Source(int which) const;
  // The time order and the statistics, after the rows, the second channel or the axis changed.
  void Rearrange();

  std::vector<double> values_;
  std::vector<double> second_values_;
  bool has_second_ = false;
  std::vector<RecordTime> times_;
  Axis axis_ = Axis::kRecord;
  TimeLine line_;
  // The values in time order, for the time axis.
  std::vector<double> time_values_;
  std::vector<double> second_time_values_;
  // Statistics of the values as the axis shown orders them: first and second channel.
  std::array<RangeStatistics, 2> statistics_;
};

}  // namespace oribi2::ui
