// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chart/time_line.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace oribi2::ui {

std::int64_t UsualInterval(const std::vector<std::int64_t>& sorted_times) {
  // A long batch is judged by an even sample of its intervals: the median hardly moves.
  constexpr std::size_t kSample = 1 << 16;
  // A million times give a stride of 15, sampling about 66,667 intervals.
  const std::size_t stride = std::max<std::size_t>(sorted_times.size() / kSample, 1);
  std::vector<std::int64_t> steps;
  steps.reserve(std::min(sorted_times.size(), kSample + 1));
  for (std::size_t i = 1; i < sorted_times.size(); i += stride) {
    const std::int64_t step = sorted_times[i] - sorted_times[i - 1];
    // Equal times give zero steps, which are skipped so repeated stamps do not pull the median to
    // 0.
    if (step > 0) steps.push_back(step);
  }
  if (steps.empty()) return 0;
  const auto middle = steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2);
  // For an even count the upper middle is taken: steps 1000, 1000, 1000, 60000 give 1000.
  std::nth_element(steps.begin(), middle, steps.end());
  return *middle;
}

std::int64_t BreakingGap(std::int64_t usual_interval) {
  // With no usual interval the gap is the largest value, so no difference of times ever exceeds it
  // and the line never breaks.
  if (usual_interval <= 0) return std::numeric_limits<std::int64_t>::max();
  return usual_interval * kGapIntervals;
}

// Records without a reception stamp keep place -1; the stamped ones are sorted only when their
// record order was not already ascending in time.
void TimeLine::Assign(const std::vector<RecordTime>& times) {
  order_.clear();
  times_.clear();
  place_.assign(times.size(), -1);
  order_.reserve(times.size());
  bool sorted = true;
  std::int64_t last = std::numeric_limits<std::int64_t>::min();
  for (std::size_t i = 0; i < times.size(); ++i) {
    if (!times[i].FromStamp()) continue;
    const std::int64_t t = times[i].Millis();
    // Sorted stays true only while each stamped time is at least the one before, so equal times in
    // record order count as sorted.
    sorted = sorted && t >= last;
    last = t;
    order_.push_back(static_cast<std::uint32_t>(i + 1));
  }
  left_out_ = static_cast<std::int64_t>(times.size() - order_.size());
  if (!sorted) {
    // Logs of a batch need not come in the order they were received. Times and record
    // numbers side by side sort with far fewer cache misses than record numbers alone.
    std::vector<std::pair<std::int64_t, std::uint32_t>> keyed(order_.size());
    for (std::size_t k = 0; k < order_.size(); ++k) {
      keyed[k] = {times[order_[k] - 1].Millis(), order_[k]};
    }
    // Pairs compare by time, then record number, so equal times end up in record order, matching
    // the sorted case.
    std::sort(keyed.begin(), keyed.end());
    for (std::size_t k = 0; k < order_.size(); ++k) order_[k] = keyed[k].second;
  }
  times_.resize(order_.size());
  for (std::size_t k = 0; k < order_.size(); ++k) {
    times_[k] = times[order_[k] - 1].Millis();
    place_[order_[k] - 1] = static_cast<std::int32_t>(k);
  }
  // The breaking gap comes from the sorted times of this assignment, so it changes with every
  // batch.
  break_gap_ = BreakingGap(UsualInterval(times_));
}

std::int64_t TimeLine::PlaceOf(std::int64_t record) const {
  // Records outside 1 to the number of records assigned give -1 rather than reading past place_.
  if (record < 1 || record > static_cast<std::int64_t>(place_.size())) return -1;
  return place_[static_cast<std::size_t>(record - 1)];
}

std::int64_t TimeLine::FirstAtOrAfter(double millis) const {
  // Binary search over times_, which Assign leaves ascending; Count() when every time lies below
  // `millis`.
  return std::partition_point(times_.begin(), times_.end(),
                              [&](std::int64_t t) { return static_cast<double>(t) < millis; }) -
         times_.begin();
}

std::int64_t TimeLine::FirstAfter(double millis) const {
  return std::partition_point(times_.begin(), times_.end(),
                              [&](std::int64_t t) { return static_cast<double>(t) <= millis; }) -
         times_.begin();
}

std::vector<double> TimeLine::Gather(const std::vector<double>& by_record) const {
  std::vector<double> out(order_.size());
  // by_record must hold an entry for the highest stamped record; the result is in time order, one
  // per stamped record.
  for (std::size_t k = 0; k < order_.size(); ++k) out[k] = by_record[order_[k] - 1];
  return out;
}

}  // namespace oribi2::ui
