// SPDX-License-Identifier: GPL-3.0-or-later
#include "decoding/channel_values.h"

#include <algorithm>
#include <cmath>

#include "decoding/record_store.h"

namespace oribi2 {

TelemetryRecord BeaconRecord(const FrameBytes& frame, RecordTime time, double& last_heading) {
  TelemetryRecord record;
  record.time = time;
  std::copy_n(frame.begin() + (kFirstSamplePosition - 1), kSampleSize, record.sample.begin());
  const double x = ChannelValue(record, channel::kMagnetometerX);
  const double y = ChannelValue(record, channel::kMagnetometerY);
  if (y > 0) {
    last_heading = 90 - (std::atan(x / y) * 180) / kHeadingPi;
  } else if (y < 0) {
    last_heading = 270 - (std::atan(x / y) * 180) / kHeadingPi;
  } else if (x < 0) {
    last_heading = 180;
  } else if (x > 0) {
    last_heading = 0;
  }
  record.heading = last_heading;
  return record;
}

std::vector<double> ChannelHistory(const RecordStore& store, int ch) {
  const std::int64_t count = store.RecordCount();
  std::vector<double> values(static_cast<std::size_t>(count));
  double* out = values.data();
  for (std::int64_t i = 1; i <= count;) {
    const auto records = store.Contiguous(i, count - i + 1);
    for (const TelemetryRecord& record : records) *out++ = ChannelValue(record, ch);
    i += static_cast<std::int64_t>(records.size());
  }
  return values;
}

}  // namespace oribi2
