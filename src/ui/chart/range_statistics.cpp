// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chart/range_statistics.h"

#include <algorithm>
#include <cmath>

namespace oribi2::ui {

// Chan's pairwise update. An empty side returns the other, so a default Summary acts as the
// identity. For example, {2, mean 1, m2 0} joined with {2, mean 3, m2 0} gives delta 2, mean 2 and
// m2 = 4 × (4/4) = 4, matching the values 1, 1, 3, 3.
RangeStatistics::Summary RangeStatistics::Join(const Summary& a, const Summary& b) {
  if (a.count == 0) return b;
  if (b.count == 0) return a;
  Summary s;
  s.count = a.count + b.count;
  const auto na = static_cast<double>(a.count);
  const auto nb = static_cast<double>(b.count);
  const auto n = static_cast<double>(s.count);
  const double delta = b.mean - a.mean;
  s.mean = a.mean + delta * (nb / n);
  s.m2 = a.m2 + b.m2 + delta * delta * (na * nb / n);
  s.min = std::min(a.min, b.min);
  s.max = std::max(a.max, b.max);
  return s;
}

RangeStatistics::Summary RangeStatistics::Scan(std::int64_t begin, std::int64_t end) const {
  Summary s;
  // An empty range returns count 0 with min +inf and max -inf, which Join treats as nothing.
  if (end <= begin) return s;
  // Two passes over a few values: the mean, then the deviations from it.
  const std::span<const double> run =
      values_.subspan(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
  double sum = 0;
  for (const double v : run) {
    sum += v;
    s.min = std::min(s.min, v);
    s.max = std::max(s.max, v);
  }
  s.count = end - begin;
  s.mean = sum / static_cast<double>(s.count);
  for (const double v : run) s.m2 += (v - s.mean) * (v - s.mean);
  return s;
}

void RangeStatistics::Assign(std::span<const double> values) {
  values_ = values;
  // Only whole blocks enter the tree. For example, 200 values give 3 blocks covering 0 to 191, and
  // values 192 to 199 are reached only by Scan at a run's tail.
  blocks_ = Size() / kBlock;
  nodes_.assign(static_cast<std::size_t>(2 * blocks_), Summary{});
  for (std::int64_t b = 0; b < blocks_; ++b) {
    nodes_[static_cast<std::size_t>(blocks_ + b)] = Scan(b * kBlock, (b + 1) * kBlock);
  }
  // Parents are built from the highest index down, so both children exist before each join;
  // nodes_[0] is never used.
  for (std::int64_t i = blocks_ - 1; i >= 1; --i) {
    const auto u = static_cast<std::size_t>(i);
    nodes_[u] = Join(nodes_[2 * u], nodes_[2 * u + 1]);
  }
}

Statistics RangeStatistics::Of(std::int64_t begin, std::int64_t end) const {
  begin = std::max<std::int64_t>(begin, 0);
  end = std::min(end, Size());
  Summary s;
  // Runs shorter than two blocks are scanned directly, and std::max turns an inverted clamp into
  // an empty run.
  if (end - begin < 2 * kBlock) {
    s = Scan(begin, std::max(begin, end));
  } else {
    // Whole blocks first_block to end_block - 1; the rest at both ends, value by value.
    const std::int64_t first_block = (begin + kBlock - 1) / kBlock;
    const std::int64_t end_block = end / kBlock;
    Summary head = Scan(begin, first_block * kBlock);
    Summary tail = Scan(end_block * kBlock, end);
    Summary left;
    Summary right;
    // Bottom-up over the tree: the join is order-free in value, so any pairing serves.
    for (std::int64_t l = first_block + blocks_, r = end_block + blocks_; l < r; l /= 2, r /= 2) {
      // An odd `l` is a right child whose parent reaches left of the range, so it is taken alone
      // and `l` steps past it; an odd `r` is handled the same way from the right.
      if (l & 1) left = Join(left, nodes_[static_cast<std::size_t>(l++)]);
      if (r & 1) right = Join(nodes_[static_cast<std::size_t>(--r)], right);
    }
    s = Join(Join(head, left), Join(right, tail));
  }
  Statistics out;
  out.count = s.count;
  // With no values, every field but the count stays NaN.
  if (s.count > 0) {
    out.min = s.min;
    out.max = s.max;
    out.mean = s.mean;
    // The deviation divides by the count, not count - 1, and m2 is clamped at zero before the
    // square root.
    out.std_dev = std::sqrt(std::max(s.m2, 0.0) / static_cast<double>(s.count));
  }
  return out;
}

}  // namespace oribi2::ui
