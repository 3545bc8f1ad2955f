// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "decoding/telemetry_record.h"

namespace oribi2::ui {

// The gap that breaks a line: longer than this many usual intervals between beacons.
inline constexpr std::int64_t kGapIntervals = 5;

// The usual interval between consecutive times (sorted): the median of the positive ones; 0
// when there is none.
std::int64_t UsualInterval(const std::vector<std::int64_t>& sorted_times);

// Gaps longer than this break the line: kGapIntervals usual intervals; never, without one.
std::int64_t BreakingGap(std::int64_t usual_interval);

// The records of a batch that carry a reception stamp, in the order of their times (records
// of equal time in record order), with the gaps that break their line. Records whose time came
// from the clock at decoding are left out: that time says when the log was read, not when the
// beacon was sent, and beside reception times it would draw a pass that never was.
class TimeLine {
 public:
  // times[i - 1] is the time of record i.
  void Assign(const std::vector<RecordTime>& times);

  // Stamped records; k below counts them 0 to Count() - 1 in time order.
  std::int64_t Count() const { return static_cast<std::int64_t>(times_.size()); }
  std::int64_t LeftOut() const { return left_out_; }
  std::int64_t Record(std::int64_t k) const { return order_[static_cast<std::size_t>(k)]; }
  std::int64_t Millis(std::int64_t k) const { return times_[static_cast<std::size_t>(k)]; }
  const std::vector<std::int64_t>& Times() const { return times_; }
  // The place in time order of record `record`, or -1 when it is left out or not a record.
  std::int64_t PlaceOf(std::int64_t record) const;
  // First place with a time at least / above `millis`.
  std::int64_t FirstAtOrAfter(double millis) const;
  std::int64_t FirstAfter(double millis) const;

  std::int64_t BreakGap() const { return break_gap_; }
  // Whether the line breaks between place k - 1 and place k.
  bool BreaksBefore(std::int64_t k) const {
    return k > 0 && Millis(k) - Millis(k - 1) > break_gap_;
  }

  // by_record[i - 1] of every stamped record, in time order.
  std::vector<double> Gather(const std::vector<double>& by_record) const;

 private:
  std::vector<std::uint32_t> order_;  // record numbers
  std::vector<std::int64_t> times_;
  std::vector<std::int32_t> place_;  // by record number - 1
  std::int64_t left_out_ = 0;
  std::int64_t break_gap_ = std::numeric_limits<std::int64_t>::max();
};

}  // namespace oribi2::ui
