// SPDX-License-Identifier: GPL-3.0-or-later
#include "decoding/channel_values.h"

#include <cmath>

#include "decoding/channel_table.h"

namespace oribi2 {
namespace {

double ReadRaw(const FrameBytes& frame, const ChannelInfo& info) {
  switch (info.source) {
    case ChannelSource::kU32:
      return ReadU32(frame, info.position);
    case ChannelSource::kU16:
      return ReadU16(frame, info.position);
    case ChannelSource::kS16:
      return ReadS16(frame, info.position);
    case ChannelSource::kByte:
      return frame[static_cast<std::size_t>(info.position - 1)];
    case ChannelSource::kComputed:
      break;
  }
  return 0;
}

}  // namespace

void FillChannelValues(const FrameBytes& frame, TelemetryRecord& record, double& last_heading) {
  auto& v = record.values;
  const auto& table = ChannelTable();
  for (std::size_t ch = 0; ch <= 28; ++ch) v[ch] = Calibrate(table[ch], ReadRaw(frame, table[ch]));
  const double x = v[channel::kMagnetometerX];
  const double y = v[channel::kMagnetometerY];
  const double z = v[channel::kMagnetometerZ];
  v[channel::kMagneticField] = std::sqrt((x * x + y * y) + z * z);
  if (y > 0) {
    last_heading = 90 - (std::atan(x / y) * 180) / kHeadingPi;
  } else if (y < 0) {
    last_heading = 270 - (std::atan(x / y) * 180) / kHeadingPi;
  } else if (x < 0) {
    last_heading = 180;
  } else if (x > 0) {
    last_heading = 0;
  }
  v[channel::kHeading] = last_heading;
}

}  // namespace oribi2
