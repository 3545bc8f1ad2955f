// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chart/range_statistics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace oribi2::testing {
namespace {

// Two passes over the values, in long double: the reference.
ui::Statistics Direct(const std::vector<double>& values, std::int64_t begin, std::int64_t end) {
  ui::Statistics s;
  s.count = end - begin;
  if (s.count == 0) return s;
  long double sum = 0;
  s.min = s.max = values[static_cast<std::size_t>(begin)];
  for (std::int64_t i = begin; i < end; ++i) {
    const double v = values[static_cast<std::size_t>(i)];
    sum += v;
    s.min = std::min(s.min, v);
    s.max = std::max(s.max, v);
  }
  const long double mean = sum / static_cast<long double>(s.count);
  long double squares = 0;
  for (std::int64_t i = begin; i < end; ++i) {
    const long double d = values[static_cast<std::size_t>(i)] - mean;
    squares += d * d;
  }
  s.mean = static_cast<double>(mean);
  s.std_dev = static_cast<double>(std::sqrt(squares / static_cast<long double>(s.count)));
  return s;
}

TEST(RangeStatisticsTest, MatchesADirectComputationOnSmallViewsAndTheWholeBatch) {
  std::mt19937_64 random(7);
  struct Data {
    const char* name;
    std::vector<double> values;
  };
  std::vector<Data> data;
  {
    // Slow drift with noise, as a battery voltage.
    std::vector<double> v(100'003);
    std::normal_distribution<double> noise(0, 0.01);
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = 3.7 + 0.1 * std::sin(i / 5000.0) + noise(random);
    data.push_back({"voltage", v});
  }
  {
    // A large offset with a tiny spread: running sums of squares would cancel here.
    std::vector<double> v(50'000);
    std::uniform_int_distribution<int> step(-2, 2);
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = 2107432853.0 + step(random);
    data.push_back({"tick count", v});
  }
  data.push_back({"constant", std::vector<double>(1000, -12340.0)});
  for (const Data& d : data) {
    ui::RangeStatistics statistics;
    statistics.Assign(d.values);
    const auto n = static_cast<std::int64_t>(d.values.size());
    std::vector<std::pair<std::int64_t, std::int64_t>> views = {
        {0, n}, {0, 1}, {n - 1, n}, {5, 5}, {3, 130}, {63, 64 * 3 + 1}, {64, 128}, {n / 3, n / 2}};
    std::uniform_int_distribution<std::int64_t> place(0, n);
    for (int i = 0; i < 200; ++i) {
      std::int64_t a = place(random);
      std::int64_t b = place(random);
      if (a > b) std::swap(a, b);
      views.emplace_back(a, b);
    }
    for (const auto& [begin, end] : views) {
      SCOPED_TRACE(::testing::Message() << d.name << " [" << begin << ", " << end << ")");
      const ui::Statistics got = statistics.Of(begin, end);
      const ui::Statistics want = Direct(d.values, begin, end);
      ASSERT_EQ(got.count, want.count);
      if (want.count == 0) {
        EXPECT_TRUE(std::isnan(got.mean));
        continue;
      }
      EXPECT_EQ(got.min, want.min);
      EXPECT_EQ(got.max, want.max);
      const double scale = std::max(std::abs(want.mean), 1.0);
      EXPECT_NEAR(got.mean, want.mean, 1e-12 * scale);
      EXPECT_NEAR(got.std_dev, want.std_dev, 1e-7 * want.std_dev + 1e-12);
    }
  }
}

TEST(RangeStatisticsTest, ClampsAViewToTheValues) {
  const std::vector<double> values = {1, 2, 3, 4};
  ui::RangeStatistics statistics;
  statistics.Assign(values);
  const ui::Statistics s = statistics.Of(-5, 99);
  EXPECT_EQ(s.count, 4);
  EXPECT_EQ(s.mean, 2.5);
  EXPECT_EQ(s.std_dev, std::sqrt(1.25));
  EXPECT_EQ(statistics.Of(3, 1).count, 0);
}

}  // namespace
}  // namespace oribi2::testing
