// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "decoding/frame_readers.h"
#include "decoding/telemetry_record.h"

namespace oribi2 {

// The constant taken for pi in the heading, a little below pi: headings keep its offset.
inline constexpr double kHeadingPi = 3.14159265242;

// Fills channels 0 to 28 of `record` from the beacon in `frame` (positions 21 to 86), then the
// field magnitude (29) and the heading (30). The heading comes from `last_heading`, which is
// updated unless X and Y are both 0; then the previous heading is repeated.
void FillChannelValues(const FrameBytes& frame, TelemetryRecord& record, double& last_heading);

}  // namespace oribi2
