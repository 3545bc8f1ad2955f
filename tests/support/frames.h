// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "decoding/frame_readers.h"

namespace oribi2::testing {

using Bytes = std::vector<std::uint8_t>;

// A frame with its KISS escapes and a FEND on each side.
Bytes Kiss(const Bytes& frame);
// Every frame so, one after the other: a log.
Bytes KissLog(const std::vector<Bytes>& frames);
Bytes Join(std::initializer_list<Bytes> parts);

// A beacon of the spacecraft, told apart from others by its channel 0 counter; every other
// field is 0.
Bytes Beacon(std::uint32_t tickcount_hi);
// The command-9 frame a ground station writes before a frame: the reception time in
// milliseconds since 1970, big-endian.
Bytes StampFrame(std::uint64_t millis);
// A frame of another station carrying `info`.
Bytes StationFrame(std::string_view info = "hello");

// Writes a KISS log of `count` beacons of the spacecraft; beacon i (from 1) carries `raw5(i)`
// as the raw battery voltage and `raw6(i)` as the raw X array voltage.
void WriteBeaconLog(const std::filesystem::path& path, std::int64_t count,
                    const std::function<std::uint16_t(std::int64_t)>& raw5,
                    const std::function<std::uint16_t(std::int64_t)>& raw6);

// Big-endian values at a frame position (1-based), as the beacon carries them.
void PutU16(FrameBytes& frame, int position, int value);
void PutU32(FrameBytes& frame, int position, std::uint32_t value);

}  // namespace oribi2::testing
