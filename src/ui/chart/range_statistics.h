// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

namespace oribi2::ui {

// Minimum, maximum, mean, standard deviation (of the values themselves, divided by their
// count) and count of a run of values; all but the count are NaN for none.
struct Statistics {
  std::int64_t count = 0;
  double min = std::numeric_limits<double>::quiet_NaN();
  double max = std::numeric_limits<double>::quiet_NaN();
  double mean = std::numeric_limits<double>::quiet_NaN();
  double std_dev = std::numeric_limits<double>::quiet_NaN();
};

// The statistics of any run of a fixed list of values, in time independent of the run's
// length: a tree of blocks, each summarised by count, mean, sum of squared deviations, minimum
// and maximum, joined pairwise (Chan's update, which keeps the deviations exact where running
// sums of squares would cancel), plus the few values at the run's ends.
class RangeStatistics {
 public:
  RangeStatistics() = default;
  // `values` must stay where they are, unchanged, until the next Assign.
  void Assign(std::span<const double> values);
  std::int64_t Size() const { return static_cast<std::int64_t>(values_.size()); }

  // Values `begin` to `end` - 1, clamped to the list.
  Statistics Of(std::int64_t begin, std::int64_t end) const;

  // Records a block summarises: the scan at a run's two ends stays within twice this.
  static constexpr std::int64_t kBlock = 64;

 private:
  struct Summary {
    std::int64_t count = 0;
    double mean = 0;
    double m2 = 0;
    double min = std::numeric_limits<double>::infinity();
    double max = -std::numeric_limits<double>::infinity();
  };
  static Summary Join(const Summary& a, const Summary& b);
  Summary Scan(std::int64_t begin, std::int64_t end) const;

  std::span<const double> values_;
  std::int64_t blocks_ = 0;
  // nodes_[blocks_ + b] summarises block b; nodes_[i] joins nodes_[2i] and nodes_[2i + 1].
  std::vector<Summary> nodes_;
};

}  // namespace oribi2::ui
