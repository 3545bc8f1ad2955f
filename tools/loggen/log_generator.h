// SPDX-License-Identifier: GPL-3.0-or-later
// Synthetic ground-station logs: KISS-framed AX.25 UI frames carrying Oribi-2
// beacons, frames of other stations and reception timestamps. Output depends
// only on the seed, never on the standard library or the platform.
#ifndef ORIBI2_TOOLS_LOGGEN_LOG_GENERATOR_H_
#define ORIBI2_TOOLS_LOGGEN_LOG_GENERATOR_H_

#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace oribi2::loggen {

inline constexpr std::uint8_t kFend = 0xC0;
inline constexpr std::uint8_t kFesc = 0xDB;
inline constexpr std::uint8_t kTfend = 0xDC;
inline constexpr std::uint8_t kTfesc = 0xDD;
inline constexpr std::uint8_t kTimestampCommand = 0x09;

inline constexpr std::string_view kSpacecraftCall = "ORIBI2";
inline constexpr std::size_t kBeaconFrameSize = 86;
inline constexpr std::int64_t kDefaultIntervalMs = 10'000;
// 2024-03-15 10:21:00 UTC.
inline constexpr std::int64_t kDefaultStartUnixMillis = 1'710'498'060'000;

// Raw beacon values as the spacecraft sends them; conversions to physical
// units are the decoder's business.
struct BeaconFields {
  std::uint32_t tickcount_hi = 0;
  std::uint32_t tickcount_low = 0;  // ms since reboot, low word
  std::uint8_t current_mode = 0;
  std::uint32_t heap_free = 0;
  std::uint16_t low_voltage_count = 0;
  std::uint16_t battery_voltage = 0;
  std::uint16_t array_x_voltage = 0;
  std::uint16_t array_x_plus_current = 0;
  std::uint16_t array_x_minus_current = 0;
  std::uint16_t array_y_voltage = 0;
  std::uint16_t array_y_plus_current = 0;
  std::uint16_t array_y_minus_current = 0;
  std::uint16_t array_z_voltage = 0;
  std::uint16_t array_z_plus_current = 0;
  std::uint16_t array_z_minus_current = 0;
  std::uint16_t bus_3v3_current = 0;
  std::uint16_t bus_5v_current = 0;
  std::int16_t battery_temp = 0;  // degC * 100
  std::int16_t radio_temp = 0;    // degC * 100
  std::uint32_t last_seen_seq = 0;
  std::uint32_t next_beacon_enabled = 0;
  std::uint8_t antenna_status = 0;
  std::int16_t mag_x = 0;  // 10 nT
  std::int16_t mag_y = 0;
  std::int16_t mag_z = 0;
  std::int16_t gyro_x = 0;  // mdeg/s
  std::int16_t gyro_y = 0;
  std::int16_t gyro_z = 0;
  std::int16_t imu_temp = 0;  // degC * 100

  friend bool operator==(const BeaconFields&, const BeaconFields&) = default;
};

// What stays fixed during one pass; drawn from the seed.
struct PassProfile {
  std::uint32_t seed = 0;
  std::int64_t interval_ms = kDefaultIntervalMs;
  std::uint64_t boot_ticks_ms = 0;  // tick count of beacon 0
  std::uint8_t mode = 0;
  std::uint16_t low_voltage_count = 0;
  std::uint32_t seq_base = 0;
  std::int32_t spin_mdeg_per_s = 0;  // about body Z
  std::uint16_t spin_phase = 0;      // 1/65536 turn
  std::uint16_t orbit_phase = 0;     // 1/65536 turn
  std::uint32_t heap_base = 0;
};

PassProfile MakePassProfile(std::uint32_t seed, std::int64_t interval_ms = kDefaultIntervalMs);

// Beacon number `index` of the pass: smooth orbital and spin motion plus a
// little noise. Random access, so large passes need no state.
BeaconFields PlausibleBeacon(const PassProfile& profile, std::int64_t index);
BeaconFields PlausibleBeacon(std::uint32_t seed, std::int64_t index);

// Unescaped frames, KISS command byte first.
std::vector<std::uint8_t> BeaconFrame(const BeaconFields& fields,
                                      std::string_view source_call = kSpacecraftCall, int ssid = 0,
                                      std::uint8_t command = 0x00);
std::vector<std::uint8_t> StationFrame(std::string_view source_call, int ssid,
                                       std::string_view info, std::uint8_t command = 0x00);
std::vector<std::uint8_t> TimestampFrame(std::int64_t unix_millis);

// FEND, escaped frame, FEND.
void AppendKissFrame(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> frame);

struct PassOptions {
  std::int64_t beacons = 300;
  std::uint32_t seed = 1;
  bool other_stations = false;  // interleave frames of other stations
  bool timestamps = false;      // timestamp frame before every data frame
  bool awkward = false;         // damaged and unusual framing, see GeneratePass
  std::int64_t start_unix_millis = kDefaultStartUnixMillis;
  std::int64_t interval_ms = kDefaultIntervalMs;
  // Above 0: beacons 0, n, 2n, ... are left out, so that the same pass with the same seed gives
  // the log of a second station that heard most of the first one's beacons, byte for byte.
  std::int64_t drop_every = 0;
};

// What a correct KISS reader sees in a generated pass.
struct PassSummary {
  std::int64_t beacons_written = 0;   // spacecraft frames, damaged ones included
  std::int64_t beacons_accepted = 0;  // complete, >= 86 bytes, no bad escape
  std::int64_t station_frames = 0;
  std::int64_t timestamp_frames = 0;
  std::int64_t junk_frames = 0;  // neither of the above
  std::int64_t frames = 0;       // every non-empty run between FENDs
  std::uint64_t bytes = 0;

  friend bool operator==(const PassSummary&, const PassSummary&) = default;
};

// One beacon per interval. With `awkward`, the pass also holds leading junk,
// two frames sharing a FEND, a run of FENDs, a bad escape, a beacon whose
// payload needs escaping, a beacon with the command/response bit and SSID 1,
// a short spacecraft frame, a 600-byte beacon, and a last beacon without its
// closing FEND; each lands on its own beacon slot, so a pass with few beacons
// gets only some of them.
std::vector<std::uint8_t> GeneratePass(const PassOptions& options, PassSummary* summary = nullptr);

// Same bytes as GeneratePass, written in chunks so passes of any size fit.
PassSummary WritePass(const PassOptions& options, std::ostream& out);

// The text form that direwolf's gen_packets turns into audio: one frame a line in monitor form,
// `SOURCE>DESTINATION:` and the information field, its printable bytes as themselves and the
// others as <0xNN>. gen_packets cuts a line near 400 characters and misreads the escape that
// follows a '<' byte, so a frame that would need either has no line: MonitorLine is then empty.
std::string MonitorLine(std::span<const std::uint8_t> frame);

struct MonitorTextSummary {
  std::int64_t beacons_written = 0;
  std::int64_t beacons_left_out = 0;  // lines gen_packets could not read back

  friend bool operator==(const MonitorTextSummary&, const MonitorTextSummary&) = default;
};

// The pass's beacons (count, seed, interval and drop_every as for WritePass) in that text form,
// those without a line left out and counted. Reception stamps, other stations and damaged
// framing belong to a ground station's log, not to the air: they are not written.
MonitorTextSummary WriteMonitorText(const PassOptions& options, std::ostream& out);

}  // namespace oribi2::loggen

#endif  // ORIBI2_TOOLS_LOGGEN_LOG_GENERATOR_H_
