// SPDX-License-Identifier: GPL-3.0-or-later
#include "decoding/channel_values.h"

#include <algorithm>
#include <cmath>


namespace oribi2 {

TelemetryRecord BeaconRecord(const FrameBytes& frame, RecordTime time, double& last_heading) {
  TelemetryRecord record;
  record.time = time;
  // The sample keeps the beacon's bytes from kFirstSamplePosition on, and ChannelValue reads every
  // channel from this copy.
  std::copy_n(frame.begin() + (kFirstSamplePosition - 1), kSampleSize, record.sample.begin());
  const double x = ChannelValue(record, channel::kMagnetometerX);
  const double y = ChannelValue(record, channel::kMagnetometerY);
  // The quadrant of y places atan(x/y). For example, x = 0 with y above 0 gives 90. When x and y
  // are both 0, no branch runs and `last_heading` stays as it was.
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

}  // namespace oribi2
