// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

#include "decoding/frame_readers.h"

namespace oribi2 {

// Counts of what acceptance did with the frames of one run.
struct AcceptanceCounts {
  std::int64_t frames_read = 0;
  std::int64_t records_appended = 0;
  std::int64_t rejected_other_source = 0;
  std::int64_t rejected_command9 = 0;
  std::int64_t rejected_cut_off = 0;
  std::int64_t rejected_too_short = 0;
  std::int64_t rejected_malformed = 0;
  // Reception stamps outside the times a record can show: their record gets the decode time.
  std::int64_t stamps_out_of_range = 0;

  std::int64_t Rejected() const {
    return rejected_other_source + rejected_command9 + rejected_cut_off + rejected_too_short +
           rejected_malformed;
  }
};

// `value` shifted right by `count` bits, zeros coming in at the top; a count of 0 or less
// gives `value` unchanged.
std::uint8_t ShiftRight(std::uint8_t value, std::int16_t count);

// The AX.25 source address at positions 9 to 15: the call sign with spaces trimmed, then "-"
// and the SSID when it is above 0 (ORIBI2, ORIBI2-5).
std::string SourceAddress(const FrameBytes& frame);

inline constexpr std::string_view kSpacecraftCall = "ORIBI2";
inline constexpr std::uint8_t kTimestampCommand = 9;
// Positions that an address check reads, and the length of a reception-time frame.
inline constexpr int kAddressEnd = 15;
inline constexpr int kTimestampFrameLength = 9;

}  // namespace oribi2
