// SPDX-License-Identifier: GPL-3.0-or-later
#include "decoding/frame_verdict.h"

#include <algorithm>

#include "decoding/acceptance.h"

namespace oribi2 {
namespace {

// Names in FrameVerdict's enumerator order: VerdictName indexes this array by the enumerator's
// value, so a new verdict needs its name at the same place.
constexpr std::array<std::string_view, kFrameVerdictCount> kVerdictNames = {
    "record", "stamp", "other-source", "command", "cut-off", "too-short", "malformed"};

}  // namespace

std::string_view VerdictName(FrameVerdict verdict) {
  return kVerdictNames[static_cast<std::size_t>(verdict)];
}

// Exact, case-sensitive match over kFrameVerdicts; any other name gives nullopt.
std::optional<FrameVerdict> VerdictNamed(std::string_view name) {
  for (const FrameVerdict verdict : kFrameVerdicts) {
    if (VerdictName(verdict) == name) return verdict;
  }
  return std::nullopt;
}

std::string FrameSourceAddress(std::span<const std::uint8_t> bytes, std::int64_t length) {
  // The frame's full length and the kept bytes must both reach kAddressEnd before the header is
  // copied into a zeroed FrameBytes.
  if (length < kAddressEnd || bytes.size() < static_cast<std::size_t>(kAddressEnd) ||
      bytes[0] == kTimestampCommand) {
    return {};
  }
  FrameBytes frame{};
  std::copy_n(bytes.begin(), kAddressEnd, frame.begin());
  return SourceAddress(frame);
}

}  // namespace oribi2
