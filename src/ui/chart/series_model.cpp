// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chart/series_model.h"

#include <algorithm>
#include <cmath>

namespace oribi2::ui {

namespace {

// A few steps before a binary search: most columns hold a handful of places.
constexpr std::int64_t kLinearProbe = 8;

}  // namespace

// Keeps the first and last place of each pixel column plus its lowest and highest value, so a peak
// or dip narrower than a pixel still reaches the plot; the result's count is the total number of
// points over all runs.
LineRuns ReduceLine(const LineSource& line, std::int64_t first, std::int64_t end, double low,
                    double high, int columns) {
  LineRuns out;
  // The requested span is cut to the line's places; an empty span or a range with high not above
  // low (NaN included) returns no runs, with low_value above high_value.
  first = std::max<std::int64_t>(first, 0);
  end = std::min(end, line.Size());
  if (end <= first || !(high > low)) return out;
  columns = std::max(columns, 1);
  // Pixels per unit of x: 800 columns over [0, 4000] give 0.2, so x = 1000 falls in column 200.
  const double scale = columns / (high - low);
  // Columns -1 and `columns` hold the places beyond the range; every other column lies inside.
  const auto column_of = [&](double x) -> std::int64_t {
    if (x < low) return -1;
    if (x > high) return columns;
    // The clamp keeps x == high in the last column instead of column `columns`.
    return std::min(static_cast<std::int64_t>((x - low) * scale), std::int64_t{columns} - 1);
  };
  std::vector<PlotPoint>* run = nullptr;
  const auto add = [&](std::int64_t k) {
    run->push_back({line.X(k), line.Y(k)});
    ++out.count;
  };
  // A break counts only when the source reports one and the gap spans at least kLeastGapPixels; a
  // narrower gap joins the line, and the first place never breaks because there is nothing before
  // it.
  const auto breaks_before = [&](std::int64_t k) {
    return k > first && line.BreaksBefore(k) &&
           (line.X(k) - line.X(k - 1)) * scale >= kLeastGapPixels;
  };
  // Only places within [low, high] feed the drawn extremes, so the neighbours passed beyond each
  // side do not widen them.
  const auto take_inside = [&](double x, double y) {
    if (x >= low && x <= high) {
      out.low_value = std::min(out.low_value, y);
      out.high_value = std::max(out.high_value, y);
    }
  };
  // Reduction keeps up to four places per column anyway, so up to 4 × columns places (3200 for 800
  // columns) are all drawn as they are.
  if (end - first <= 4 * static_cast<std::int64_t>(columns)) {
    for (std::int64_t k = first; k < end; ++k) {
      if (run == nullptr || breaks_before(k)) run = &out.runs.emplace_back();
      add(k);
      take_inside(line.X(k), line.Y(k));
    }
    return out;
  }
  const std::vector<double>& values = *line.values;
  std::int64_t begin = first;
  while (begin < end) {
    // Places left or right of the range get a column of their own, one place each, so they are
    // never merged.
    const std::int64_t column = column_of(line.X(begin));
    // A column's places end where the next column's start: x only grows.
    std::int64_t column_end = begin + 1;
    const bool outside = column < 0 || column >= columns;
    if (!outside) {
      // A short linear scan first; only when all probed places share the column does a binary
      // search look for its end, which works because columns never decrease as x grows.
      const std::int64_t probe_end = std::min(end, begin + kLinearProbe);
      while (column_end < probe_end && column_of(line.X(column_end)) == column) ++column_end;
      if (column_end == probe_end && probe_end < end) {
        std::int64_t lo = column_end;
        std::int64_t hi = end;
        // Everything before lo is known to lie in the column and everything from hi on is not.
        while (lo < hi) {
          const std::int64_t mid = lo + (hi - lo) / 2;
          if (column_of(line.X(mid)) == column) {
            lo = mid + 1;
          } else {
            hi = mid;
          }
        }
        column_end = lo;
      }
    }
    // Two places a break apart stand at least two pixels apart: never in one column.
    if (run == nullptr || breaks_before(begin)) run = &out.runs.emplace_back();
    // Strict comparisons keep the first place holding the extreme value when it repeats.
    std::int64_t lowest = begin;
    std::int64_t highest = begin;
    for (std::int64_t k = begin + 1; k < column_end; ++k) {
      const double v = values[static_cast<std::size_t>(k)];
      if (v < values[static_cast<std::size_t>(lowest)]) lowest = k;
      if (v > values[static_cast<std::size_t>(highest)]) highest = k;
    }
    const std::int64_t last = column_end - 1;
    // Lowest and highest go in place order so the line runs through them as the data did.
    const std::int64_t a = std::min(lowest, highest);
    const std::int64_t b = std::max(lowest, highest);
    // Duplicates are skipped: begin 10, highest 12, lowest 14, last 17 add 10, 12, 14, 17; begin
    // 10 being lowest and 17 being highest and last add only 10 and 17.
    add(begin);
    if (a != begin) add(a);
    if (b != a && b != last) add(b);
    if (last != begin && last != a) add(last);
    if (!outside) {
      take_inside(line.X(lowest), line.Y(lowest));
      take_inside(line.X(highest), line.Y(highest));
    } else {
      take_inside(line.X(begin), line.Y(begin));
    }
    // The next column starts where this one's places end.
    begin = column_end;
  }
  return out;
}

// Every drawn point, in run order, is sorted by its band level for channel ch; points of any other
// level are left out.
LimitMarks MarkLimits(const LineRuns& drawn, const Limits& limits, int ch) {
  LimitMarks marks;
  for (const std::vector<PlotPoint>& run : drawn.runs) {
    for (const PlotPoint& p : run) {
      const LimitLevel level = limits.Level(ch, p.y);
      if (level == LimitLevel::kYellow) marks.yellow.push_back(p);
      if (level == LimitLevel::kRed) marks.red.push_back(p);
    }
  }
  return marks;
}

void SeriesModel::SetRows(std::vector<double> values) {
  values_ = std::move(values);
  times_.resize(values_.size());
  // The second channel is kept only while it still has one value per row; otherwise it is dropped.
  if (has_second_ && second_values_.size() != values_.size()) {
    has_second_ = false;
    second_values_ = {};
  }
  Rearrange();
}

// No rearrangement here: the time order uses these times only after the next call that rearranges,
// such as SetRows or SetAxis.
void SeriesModel::SetTimes(std::vector<RecordTime> times) { times_ = std::move(times); }

void SeriesModel::AppendRows(const std::vector<double>& values,
                             const std::vector<RecordTime>& times,
                             const std::vector<double>& second_values) {
  // Cutting or padding to the old rows first lines the new times up with the new values even when
  // SetTimes left a different length.
  times_.resize(values_.size());
  times_.insert(times_.end(), times.begin(), times.end());
  values_.insert(values_.end(), values.begin(), values.end());
  times_.resize(values_.size());
  if (has_second_) {
    // Without a second channel the passed second values are ignored; with one they are padded to
    // the rows.
    second_values_.insert(second_values_.end(), second_values.begin(), second_values.end());
    second_values_.resize(values_.size());
  }
  Rearrange();
}

void SeriesModel::SetSecond(std::vector<double> values) {
  second_values_ = std::move(values);
  second_values_.resize(values_.size());
  has_second_ = true;
  Rearrange();
}

void SeriesModel::RemoveSecond() {
  has_second_ = false;
  second_values_ = {};
  Rearrange();
}

void SeriesModel::SetAxis(Axis axis) {
  axis_ = axis;
  Rearrange();
}

void SeriesModel::Rearrange() {
  if (axis_ == Axis::kTime) {
    line_.Assign(times_);
    time_values_ = line_.Gather(values_);
    second_time_values_ = has_second_ ? line_.Gather(second_values_) : std::vector<double>();
  } else {
    line_.Assign({});
    time_values_ = {};
    second_time_values_ = {};
  }
  const bool time = axis_ == Axis::kTime;
  // The statistics look at the values where they are now.
  statistics_[0].Assign(time ? time_values_ : values_);
  if (has_second_) {
    statistics_[1].Assign(time ? second_time_values_ : second_values_);
  } else {
    statistics_[1].Assign({});
  }
}

LineSource SeriesModel::Source(int which) const {
  const bool time = axis_ == Axis::kTime;
  const std::vector<double>& first = time ? time_values_ : values_;
  const std::vector<double>& second = time ? second_time_values_ : second_values_;
  // Any `which` other than 0 takes the second channel; on the record axis no time line is passed,
  // so X is the place plus one.
  return {which == 0 ? &first : &second, time ? &line_ : nullptr};
}

double SeriesModel::XOfRecord(std::int64_t record) const {
  if (axis_ == Axis::kRecord) return static_cast<double>(record);
  const std::int64_t place = line_.PlaceOf(record);
  return place < 0 ? std::numeric_limits<double>::quiet_NaN()
                   : static_cast<double>(line_.Millis(place));
}

// Place k has x = k + 1 on the record axis, so rows ceil(low) to floor(high) are shown: low 2.5,
// high 7.2 over 10 rows give places [2, 7); a range past the rows gives an empty pair such as [19,
// 19).
std::pair<std::int64_t, std::int64_t> SeriesModel::InView(double low, double high) const {
  if (axis_ == Axis::kTime) return {line_.FirstAtOrAfter(low), line_.FirstAfter(high)};
  const auto first = std::max<std::int64_t>(static_cast<std::int64_t>(std::ceil(low)), 1);
  const auto last = std::min<std::int64_t>(static_cast<std::int64_t>(std::floor(high)), RowCount());
  return {first - 1, std::max(first - 1, last)};
}

LineRuns SeriesModel::Reduce(int which, double low, double high, int columns) const {
  if (which == 1 && !has_second_) return {};
  const auto [first, end] = InView(low, high);
  // One place beyond each side, which ReduceLine clamps to the line's ends.
  return ReduceLine(Source(which), first - 1, end + 1, low, high, columns);
}

Statistics SeriesModel::ViewStatistics(int which, double low, double high) const {
  if (which == 1 && !has_second_) return {};
  const auto [first, end] = InView(low, high);
  // Statistics cover just the places in view, without the neighbours that Reduce adds.
  return statistics_[static_cast<std::size_t>(which)].Of(first, end);
}

}  // namespace oribi2::ui
