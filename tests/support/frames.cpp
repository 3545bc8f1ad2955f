// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/frames.h"

#include "decoding/acceptance.h"
#include "loggen/log_generator.h"
#include "support/test_support.h"

namespace oribi2::testing {

// The framing and escaping come from loggen's AppendKissFrame, so test frames are built the same
// way the log generator builds them; the result holds this one frame only.
Bytes Kiss(const Bytes& frame) {
  Bytes out;
  loggen::AppendKissFrame(out, frame);
  return out;
}

// Frames are appended in list order into one buffer, so an empty list gives an empty log.
Bytes KissLog(const std::vector<Bytes>& frames) {
  Bytes out;
  for (const Bytes& f : frames) loggen::AppendKissFrame(out, f);
  return out;
}

// Parts are concatenated exactly as given; no KISS framing is added, so callers pass already
// framed pieces when they want a log.
Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// All other beacon fields keep their default-constructed values.
Bytes Beacon(std::uint32_t tickcount_hi) {
  loggen::BeaconFields fields;
  fields.tickcount_hi = tickcount_hi;
  return loggen::BeaconFrame(fields);
}

Bytes StationFrame(std::string_view info) { return loggen::StationFrame("DL1ABC", 0, info); }

void WriteBeaconLog(const std::filesystem::path& path, std::int64_t count,
                    const std::function<std::uint16_t(std::int64_t)>& raw5,
                    const std::function<std::uint16_t(std::int64_t)>& raw6) {
  Bytes bytes;
  // The index runs from 1 to `count`, so the callbacks see 1-based beacon numbers; a count of 0 or
  // less writes an empty file.
  for (std::int64_t i = 1; i <= count; ++i) {
    loggen::BeaconFields fields;
    fields.battery_voltage = raw5(i);
    fields.array_x_voltage = raw6(i);
    loggen::AppendKissFrame(bytes, loggen::BeaconFrame(fields));
  }
  WriteFile(path, bytes);
}

// Position is 1-based: PutU16(f, 3, 0x1234) stores 0x12 at f[2] and 0x34 at f[3]. The value is cut
// to 16 bits first, so -1 is stored as 0xFFFF. The caller must keep position and position + 1
// inside the frame.
void PutU16(FrameBytes& frame, int position, int value) {
  const auto v = static_cast<std::uint16_t>(value);
  frame[static_cast<std::size_t>(position - 1)] = static_cast<std::uint8_t>(v >> 8);
  frame[static_cast<std::size_t>(position)] = static_cast<std::uint8_t>(v);
}

void PutU32(FrameBytes& frame, int position, std::uint32_t value) {
  // Shifts run 24, 16, 8, 0, so 0x01020304 at position 1 fills f[0..3] with 01 02 03 04.
  for (int k = 0; k < 4; ++k) {
    frame[static_cast<std::size_t>(position - 1 + k)] =
        static_cast<std::uint8_t>(value >> (24 - 8 * k));
  }
}

Bytes StampFrame(std::uint64_t millis) {
  Bytes f{kTimestampCommand};
  // k runs from 7 down to 0, so the most significant byte comes first and the frame is always 9
  // bytes long; millis 1 ends in 00 00 00 00 00 00 00 01.
  for (int k = 7; k >= 0; --k) f.push_back(static_cast<std::uint8_t>(millis >> (8 * k)));
  return f;
}

}  // namespace oribi2::testing
