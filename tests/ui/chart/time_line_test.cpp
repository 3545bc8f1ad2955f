// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chart/time_line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace oribi2::testing {
namespace {

constexpr std::int64_t kStart = 1711846800000;  // 2024-03-31 01:00 UTC
constexpr std::int64_t kHour = 3600000;

// Passes of `beacons` beacons `interval` ms apart, each starting at one of `starts`.
std::vector<RecordTime> Passes(const std::vector<std::int64_t>& starts, int beacons,
                               std::int64_t interval) {
  std::vector<RecordTime> times;
  for (const std::int64_t start : starts) {
    for (int i = 0; i < beacons; ++i) times.emplace_back(start + i * interval, true);
  }
  return times;
}

std::vector<std::int64_t> BreakPlaces(const ui::TimeLine& line) {
  std::vector<std::int64_t> places;
  for (std::int64_t k = 0; k < line.Count(); ++k) {
    if (line.BreaksBefore(k)) places.push_back(k);
  }
  return places;
}

TEST(TimeLineTest, AGapMuchLongerThanTheUsualIntervalBreaksTheLine) {
  struct Case {
    const char* name;
    std::vector<RecordTime> times;
    std::vector<std::int64_t> breaks;  // places that start a new run
  };
  std::vector<RecordTime> missed = Passes({kStart}, 20, 10000);
  // Three beacons missed in a row: 40 s, within the usual pass.
  for (std::size_t i = 10; i < missed.size(); ++i) {
    missed[i] = RecordTime(missed[i].Millis() + 30000, true);
  }
  std::vector<RecordTime> long_pause = Passes({kStart}, 20, 10000);
  // Sixty seconds missed: more than five intervals.
  for (std::size_t i = 10; i < long_pause.size(); ++i) {
    long_pause[i] = RecordTime(long_pause[i].Millis() + 50001, true);
  }
  const Case cases[] = {
      {"three passes hours apart", Passes({kStart, kStart + 5 * kHour, kStart + 11 * kHour}, 30,
                                          10000),
       {30, 60}},
      {"a few beacons missed", missed, {}},
      {"a pause of more than five intervals", long_pause, {10}},
      {"one pass", Passes({kStart}, 50, 10000), {}},
      {"one record", Passes({kStart}, 1, 10000), {}},
      {"all at one time", Passes({kStart}, 5, 0), {}},
      {"passes given latest first", Passes({kStart + 11 * kHour, kStart}, 10, 2000), {10}},
  };
  for (const Case& c : cases) {
    ui::TimeLine line;
    line.Assign(c.times);
    EXPECT_EQ(BreakPlaces(line), c.breaks) << c.name;
  }
}

TEST(TimeLineTest, OrdersStampedRecordsByTimeAndLeavesOutDecodeTimes) {
  const std::vector<RecordTime> times = {
      RecordTime(kStart + 20000, true), RecordTime(kStart + 99 * kHour, false),
      RecordTime(kStart, true),         RecordTime(kStart + 10000, true),
      RecordTime(kStart + 10000, true), RecordTime(kStart + 98 * kHour, false),
  };
  ui::TimeLine line;
  line.Assign(times);
  EXPECT_EQ(line.Count(), 4);
  EXPECT_EQ(line.LeftOut(), 2);
  // Equal times keep record order.
  const std::int64_t records[] = {3, 4, 5, 1};
  for (std::int64_t k = 0; k < line.Count(); ++k) {
    EXPECT_EQ(line.Record(k), records[k]) << k;
    EXPECT_EQ(line.PlaceOf(records[k]), k);
  }
  EXPECT_EQ(line.PlaceOf(2), -1);
  EXPECT_EQ(line.PlaceOf(7), -1);
  EXPECT_EQ(line.Gather({1, 2, 3, 4, 5, 6}), (std::vector<double>{3, 4, 5, 1}));
  EXPECT_EQ(line.FirstAtOrAfter(static_cast<double>(kStart + 10000)), 1);
  EXPECT_EQ(line.FirstAfter(static_cast<double>(kStart + 10000)), 3);
}

}  // namespace
}  // namespace oribi2::testing
