// SPDX-License-Identifier: GPL-3.0-or-later
// oribi2-loggen: writes a synthetic ground-station log of one pass.
#include <charconv>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "loggen/log_generator.h"

namespace {

// Printed to stdout with exit status 0 on --help or -h, and to stderr after any command-line
// problem through Usage.
constexpr std::string_view kUsage =
    "usage: oribi2-loggen [--beacons N] [--seed S] [--other-stations] [--timestamps]\n"
    "                     [--awkward] [--start-ms MS] [--interval-ms MS] [--drop-every N]\n"
    "                     [--every-raw-value | --gen-packets]\n"
    "                     --out FILE\n"
    "  --beacons N       spacecraft beacons in the pass (default 300)\n"
    "  --seed S          32-bit seed; the same seed gives the same file (default 1)\n"
    "  --other-stations  interleave frames of other stations\n"
    "  --timestamps      precede each data frame with a reception-time frame\n"
    "  --awkward         add damaged and unusual KISS framing\n"
    "  --start-ms MS     reception time of the first beacon, ms since 1970 UTC\n"
    "  --interval-ms MS  time between beacons (default 10000)\n"
    "  --drop-every N    leave out beacons 0, N, 2N, ...: with the same seed, the pass as\n"
    "                    a second station heard it\n"
    "  --every-raw-value instead of a pass: 65536 beacons, beacon i with every 16-bit\n"
    "                    field, and every 32-bit one, holding the raw value i, each after a\n"
    "                    reception time (--start-ms, --interval-ms)\n"
    "  --gen-packets     instead of a log: the pass's beacons as the text that\n"
    "                    direwolf's gen_packets turns into audio, a frame a line; a\n"
    "                    beacon whose line gen_packets cannot read is left out, counted\n"
    "  --out FILE        file to write\n";

// Yields a value only when the whole of text is one number that fits T. Trailing characters fail
// because ptr stops short of end, so "12x" fails. An out-of-range value fails through ec, so
// "4294967296" for a std::uint32_t fails. A leading '-' is not accepted for an unsigned T.
template <typename T>
std::optional<T> ParseNumber(std::string_view text) {
  T value{};
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // Empty text is refused here explicitly, before the result of from_chars is trusted.
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// The 32-byte buffer holds any 64-bit integer, which is at most 20 digits plus a sign. The "?"
// only appears if to_chars reports that the value did not fit.
template <typename T>
std::string ToString(T value) {
  char buf[32];
  const auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return ec == std::errc() ? std::string(buf, ptr) : std::string("?");
}

// The 2 is returned so that main can pass it straight out as the exit status. This keeps usage
// errors apart from the status 1 that main uses for file errors.
int Usage(std::string_view problem) {
  std::cerr << "oribi2-loggen: " << problem << "\n" << kUsage;
  return 2;
}

// Every value that a 16-bit field can carry, in every 16-bit field at once, so that each
// calibration meets each of its inputs.
oribi2::loggen::PassSummary WriteEveryRawValue(const oribi2::loggen::PassOptions& options,
                                               std::ostream& out) {
  using namespace oribi2::loggen;
  PassSummary summary;
  std::vector<std::uint8_t> bytes;
  // The counter is 32-bit so that i <= 0xFFFF can become false; a 16-bit counter would wrap from
  // 65535 to 0 and loop forever.
  for (std::uint32_t i = 0; i <= 0xFFFF; ++i) {
    const auto u = static_cast<std::uint16_t>(i);
    // The same bits are read as signed, so u = 0x8000 gives s = -32768 and u = 0xFFFF gives s =
    // -1. The signed fields therefore cover their whole range too.
    const auto s = static_cast<std::int16_t>(u);
    BeaconFields f;
    // These fields receive i unchanged, so across the loop they hold 0 to 65535.
    f.tickcount_hi = f.tickcount_low = f.heap_free = f.last_seen_seq = f.next_beacon_enabled = i;
    // Only the low byte survives, so these fields cycle through 0 to 255 256 times; for example, i
    // = 300 gives 44.
    f.current_mode = f.antenna_status = static_cast<std::uint8_t>(i);
    f.low_voltage_count = f.battery_voltage = f.array_x_voltage = f.array_x_plus_current =
        f.array_x_minus_current = f.array_y_voltage = f.array_y_plus_current =
            f.array_y_minus_current = f.array_z_voltage = f.array_z_plus_current =
                f.array_z_minus_current = f.bus_3v3_current = f.bus_5v_current = u;
    f.battery_temp = f.radio_temp = f.mag_x = f.mag_y = f.mag_z = f.gyro_x = f.gyro_y =
        f.gyro_z = f.imu_temp = s;
    // The buffer is reused, so it is cleared to make each write carry exactly this beacon's
    // timestamp frame followed by its beacon frame.
    bytes.clear();
    // Beacon i is stamped at start + i × interval; with the default 10000 ms interval, the last
    // beacon (i = 65535) is 655,350,000 ms after the start.
    AppendKissFrame(bytes, TimestampFrame(options.start_unix_millis +
                                          static_cast<std::int64_t>(i) * options.interval_ms));
    AppendKissFrame(bytes, BeaconFrame(f));
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Each iteration adds two frames, one of them a timestamp, and one beacon that is counted as
    // both written and accepted. The other counters keep whatever value the PassSummary started
    // with.
    summary.bytes += bytes.size();
    summary.frames += 2;
    summary.timestamp_frames += 1;
    summary.beacons_written += 1;
    summary.beacons_accepted += 1;
  }
  return summary;
}

}  // namespace

// Each flag option stands alone, and every other argument consumes the next argv entry as its
// value. When an option is repeated, the last occurrence wins.
int main(int argc, char** argv) {
  oribi2::loggen::PassOptions options;
  std::string out_path;
  bool every_raw_value = false;
  bool gen_packets_text = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (arg == "--other-stations") {
      options.other_stations = true;
      continue;
    }
    if (arg == "--timestamps") {
      options.timestamps = true;
      continue;
    }
    if (arg == "--awkward") {
      options.awkward = true;
      continue;
    }
    if (arg == "--every-raw-value") {
      every_raw_value = true;
      continue;
    }
    if (arg == "--gen-packets") {
      gen_packets_text = true;
      continue;
    }
    // The value check runs before the option name is known. An unrecognised argument in last
    // position is therefore reported as needing a value rather than as unknown.
    if (i + 1 >= argc) return Usage(std::string(arg) + " needs a value");
    const std::string_view value = argv[++i];
    bool ok = true;
    if (arg == "--out") {
      out_path = value;
      ok = !value.empty();
    } else if (arg == "--beacons") {
      const auto n = ParseNumber<std::int64_t>(value);
      // Zero beacons is allowed.
      ok = n.has_value() && *n >= 0;
      if (ok) options.beacons = *n;
    } else if (arg == "--seed") {
      const auto n = ParseNumber<std::uint32_t>(value);
      ok = n.has_value();
      if (ok) options.seed = *n;
    } else if (arg == "--start-ms") {
      const auto n = ParseNumber<std::int64_t>(value);
      ok = n.has_value();
      if (ok) options.start_unix_millis = *n;
    } else if (arg == "--drop-every") {
      const auto n = ParseNumber<std::int64_t>(value);
      // Requiring at least 1 rules out a zero step, which would make "beacons 0, N, 2N"
      // meaningless.
      ok = n.has_value() && *n >= 1;
      if (ok) options.drop_every = *n;
    } else if (arg == "--interval-ms") {
      const auto n = ParseNumber<std::int64_t>(value);
      // The interval is limited to between 100 ms and one day (86,400,000 ms).
      ok = n.has_value() && *n >= 100 && *n <= 86'400'000;
      if (ok) options.interval_ms = *n;
    } else {
      return Usage("unknown option " + std::string(arg));
    }
    if (!ok) return Usage("bad value for " + std::string(arg) + ": " + std::string(value));
  }
  // This is checked only after the loop, so --help still works without --out.
  if (out_path.empty()) return Usage("--out FILE is required");
  // The air carries beacons alone: stamps, other stations and damaged framing are a log's.
  if (gen_packets_text &&
      (every_raw_value || options.timestamps || options.other_stations || options.awkward)) {
    return Usage(
        "--gen-packets takes no --every-raw-value, --timestamps, --other-stations or "
        "--awkward");
  }

  // Any existing file at out_path is truncated.
  std::ofstream out(out_path, std::ios::binary | std::ios::trunc);
  if (!out) {
    std::cerr << "oribi2-loggen: cannot open " << out_path << "\n";
    return 1;
  }
  if (gen_packets_text) {
    const oribi2::loggen::MonitorTextSummary s = oribi2::loggen::WriteMonitorText(options, out);
    // The stream is closed before it is tested, so a failure while flushing the last buffered
    // bytes is also reported.
    out.close();
    if (!out) {
      std::cerr << "oribi2-loggen: error writing " << out_path << "\n";
      return 1;
    }
    std::cout << out_path << ": " << ToString(s.beacons_written) << " beacons, "
              << ToString(s.beacons_left_out) << " left out (gen_packets could not read them)\n";
    return 0;
  }
  // WriteEveryRawValue reads only start_unix_millis and interval_ms from the options. With
  // --every-raw-value, the options --beacons, --seed, --other-stations, --awkward and --drop-every
  // have no effect.
  const oribi2::loggen::PassSummary s = every_raw_value ? WriteEveryRawValue(options, out)
                                                        : oribi2::loggen::WritePass(options, out);
  out.close();
  if (!out) {
    std::cerr << "oribi2-loggen: error writing " << out_path << "\n";
    return 1;
  }
  std::cout << out_path << ": " << ToString(s.bytes) << " bytes, " << ToString(s.frames)
            << " frames, " << ToString(s.beacons_written) << " beacons ("
            << ToString(s.beacons_accepted) << " valid), " << ToString(s.station_frames)
            << " other stations, " << ToString(s.timestamp_frames) << " timestamps, "
            << ToString(s.junk_frames) << " junk\n";
  return 0;
}
