// SPDX-License-Identifier: GPL-3.0-or-later
#include "limits/limits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <limits>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "decoding/channel_table.h"
#include "decoding/channel_values.h"
#include "exports/limits_text.h"
#include "support/test_support.h"

namespace oribi2 {
namespace {

using testing::TempDir;
using testing::WriteFile;

// The channel every band case gives limits to.
constexpr int kBattery = channel::kBatteryVoltage;

// Parses text that must be a valid limits file; gtest builds the streamed message only when the
// expectation fails, so problem is dereferenced only when the file was refused and it is set.
Limits Parsed(const std::string& text) {
  const LimitsFile file = ParseLimits(text, "limits.toml");
  EXPECT_TRUE(file.ok()) << LimitsProblemText(*file.problem);
  return file.limits;
}

// One boundary case: a battery_voltage table, a value, and the band and side the value must land
// in.
struct BandCase {
  const char* name;
  const char* limits;  // the battery voltage's table
  double value;
  LimitLevel level;
  LimitSide side;
};

// Lets gtest print a case by its name when it fails.
std::ostream& operator<<(std::ostream& out, const BandCase& c) { return out << c.name; }

constexpr const char* kAll = "red_low = 3.0\nyellow_low = 3.5\nyellow_high = 4.1\nred_high = 4.2\n";
constexpr const char* kNoYellow = "red_low = 3.0\nred_high = 4.2\n";
constexpr const char* kNoRed = "yellow_low = 3.5\nyellow_high = 4.1\n";
// red_low equals yellow_low, which the ordering red_low <= yellow_low allows, leaving no yellow
// band below.
constexpr const char* kMeetingLow = "red_low = 3.5\nyellow_low = 3.5\nyellow_high = 4.1\n";
// Only an upper red limit, so no low value is ever flagged.
constexpr const char* kHighOnly = "red_high = 4.2\n";

constexpr LimitLevel kN = LimitLevel::kNominal;
constexpr LimitLevel kY = LimitLevel::kYellow;
constexpr LimitLevel kR = LimitLevel::kRed;
constexpr LimitSide kLow = LimitSide::kLow;
constexpr LimitSide kHigh = LimitSide::kHigh;

class LimitBandTest : public ::testing::TestWithParam<BandCase> {};

// Worked from the kAll cases: a value exactly on a limit belongs to the band inside it (3.0 is
// yellow, 3.5 and 4.1 nominal, 4.2 yellow), a value strictly beyond red_low or red_high is red,
// NaN is nominal and minus infinity is red low.
TEST_P(LimitBandTest, ValueFallsInTheBandItsLimitCloses) {
  const BandCase& c = GetParam();
  const Limits limits = Parsed(std::string("[battery_voltage]\n") + c.limits);
  const LimitJudgement judged = limits.Judge(kBattery, c.value);
  EXPECT_EQ(judged.level, c.level);
  // Nominal cases carry kLow only as filler, so the side is checked just for yellow and red.
  if (c.level != kN) {
    EXPECT_EQ(judged.side, c.side);
  }
  // Every other channel has no limits.
  EXPECT_EQ(limits.Judge(channel::kBatteryVoltage + 1, c.value).level, kN);
}

// Missing limits just remove their bands: with no yellow limits 3.0 is nominal, with no red ones
// even -1e300 and 1e300 are only yellow, and where red_low meets yellow_low the value 3.499 goes
// straight to red.
INSTANTIATE_TEST_SUITE_P(
    Limits, LimitBandTest,
    ::testing::Values(
        BandCase{"below_red_low", kAll, 2.999, kR, kLow},
        BandCase{"at_red_low", kAll, 3.0, kY, kLow},
        BandCase{"above_red_low", kAll, 3.001, kY, kLow},
        BandCase{"below_yellow_low", kAll, 3.499, kY, kLow},
        BandCase{"at_yellow_low", kAll, 3.5, kN, kLow},
        BandCase{"above_yellow_low", kAll, 3.501, kN, kLow},
        BandCase{"below_yellow_high", kAll, 4.099, kN, kLow},
        BandCase{"at_yellow_high", kAll, 4.1, kN, kLow},
        BandCase{"above_yellow_high", kAll, 4.101, kY, kHigh},
        BandCase{"below_red_high", kAll, 4.199, kY, kHigh},
        BandCase{"at_red_high", kAll, 4.2, kY, kHigh},
        BandCase{"above_red_high", kAll, 4.201, kR, kHigh},
        BandCase{"no_yellow_at_red_low", kNoYellow, 3.0, kN, kLow},
        BandCase{"no_yellow_below_red_low", kNoYellow, 2.999, kR, kLow},
        BandCase{"no_yellow_above_red_high", kNoYellow, 4.201, kR, kHigh},
        BandCase{"no_red_far_below", kNoRed, -1e300, kY, kLow},
        BandCase{"no_red_far_above", kNoRed, 1e300, kY, kHigh},
        BandCase{"meeting_limits_at_them", kMeetingLow, 3.5, kN, kLow},
        BandCase{"meeting_limits_below", kMeetingLow, 3.499, kR, kLow},
        BandCase{"high_only_any_low_value", kHighOnly, -1e300, kN, kLow},
        BandCase{"high_only_above", kHighOnly, 4.21, kR, kHigh},
        BandCase{"not_a_number", kAll, std::numeric_limits<double>::quiet_NaN(), kN, kLow},
        BandCase{"minus_infinity", kAll, -std::numeric_limits<double>::infinity(), kR, kLow}),
    [](const auto& info) { return std::string(info.param.name); });

// Judging 5 V against kAll gives red high, named as a band and as its TOML key; Crossed returns
// the limit passed, 4.2 here and yellow_low 3.5 for 3.2 V, and nothing for the nominal 4 V.
TEST(Limits, NamesTheBandAndTheLimitCrossed) {
  const Limits limits = Parsed(std::string("[battery_voltage]\n") + kAll);
  const LimitJudgement red_high = limits.Judge(kBattery, 5);
  EXPECT_EQ(BandName(red_high), "red high");
  EXPECT_EQ(LimitKey(red_high), "red_high");
  EXPECT_EQ(limits.Crossed(kBattery, red_high), 4.2);
  const LimitJudgement yellow_low = limits.Judge(kBattery, 3.2);
  EXPECT_EQ(BandName(yellow_low), "yellow low");
  EXPECT_EQ(limits.Crossed(kBattery, yellow_low), 3.5);
  EXPECT_EQ(limits.Crossed(kBattery, limits.Judge(kBattery, 4)), std::nullopt);
  EXPECT_FALSE(limits.Empty());
  EXPECT_TRUE(Limits().Empty());
}

// Integer limits and an empty table are accepted; the empty [heading] table leaves that channel
// without limits, so Has reports false.
TEST(Limits, AcceptsIntegersAnEmptyTableAndEveryChannelName) {
  std::string text = "[radio_temp]\nyellow_high = 28\nred_high = 30\n[heading]\n";
  for (int ch = 0; ch < kChannelCount; ++ch) {
    // These two channels already have tables in the text, and TOML refuses a table defined twice.
    if (ch == channel::kHeading || ChannelColumnName(ch) == "radio_temp") continue;
    // A red_high of 1e300 gives each remaining channel a valid table whose name is checked.
    text.append("[").append(ChannelColumnName(ch)).append("]\nred_high = 1e300\n");
  }
  const Limits limits = Parsed(text);
  // Channel 18 is radio_temp in the channel list the unknown-channel message recites; 30.5 is
  // above its red_high 30.
  EXPECT_EQ(limits.Judge(18, 30.5).level, kR);
  EXPECT_FALSE(limits.Has(channel::kHeading));
}

// A text that ParseLimits must refuse, and the message expected after the file name.
struct BadFileCase {
  const char* name;
  std::string text;
  std::string message;  // after "limits.toml"
};

// `part` `count` times, joined by `joint`.
std::string Repeated(const std::string& part, int count, const std::string& joint = "") {
  std::string text;
  // The joint goes only between parts: Repeated("a", 3, ".") is "a.a.a".
  for (int i = 0; i < count; ++i) text += (i > 0 ? joint : "") + part;
  return text;
}

// Message for nesting past 64 levels, shared by the depth cases here and in the file cases below.
constexpr const char* kTooDeep =
    "not a limits file: nested deeper than 64 levels (a channel's table and its limits are 2)";

std::ostream& operator<<(std::ostream& out, const BadFileCase& c) { return out << c.name; }

class BadLimitsFileTest : public ::testing::TestWithParam<BadFileCase> {};

// Each refusal reads as the file name, then ":line:column: " and the reason, as the cases spell
// out.
TEST_P(BadLimitsFileTest, IsRefusedWholeWithWhereAndWhy) {
  const BadFileCase& c = GetParam();
  const LimitsFile file = ParseLimits(c.text, "limits.toml");
  ASSERT_FALSE(file.ok());
  EXPECT_EQ(LimitsProblemText(*file.problem), std::string("limits.toml") + c.message);
  // Nothing of a refused file is kept, not even its good tables.
  EXPECT_TRUE(file.limits.Empty());
}

// Dotted keys in the deep cases start on odd columns, so the 64th key ends at column 127 and the
// refusal points at column 128, the dot that would open a 65th level; a table header's leading '['
// moves that to 129. The last case also holds two unknown channels further down, yet only the
// first problem in the file is named.
INSTANTIATE_TEST_SUITE_P(
    Limits, BadLimitsFileTest,
    ::testing::Values(
        BadFileCase{"syntax", "[radio_temp]\nred_high = 30\n[battery_voltage\n",
                    ":3:17: not a limits file: Error while parsing table header: expected ']', "
                    "saw '\\n'"},
        BadFileCase{"duplicate_key", "[radio_temp]\nred_high = 30\nred_high = 31\n",
                    ":3:12: not a limits file: Error while parsing key-value pair: cannot "
                    "redefine existing integer 'red_high'"},
        BadFileCase{"unknown_channel", "[radio_temp]\nred_high = 30\n\n[battery_volts]\n",
                    ":4:2: unknown channel \"battery_volts\"; the channels are tickcount_hi, "
                    "tickcount_low, current_mode, heap_free, low_voltage_count, battery_voltage, "
                    "array_x_voltage, array_x_plus_current, array_x_minus_current, "
                    "array_y_voltage, array_y_plus_current, array_y_minus_current, "
                    "array_z_voltage, array_z_plus_current, array_z_minus_current, "
                    "bus_3v3_current, bus_5v_current, battery_temp, radio_temp, "
                    "last_seen_seq_no, next_beacon_enabled, antenna_status, magnetometer_x, "
                    "magnetometer_y, magnetometer_z, gyroscope_x, gyroscope_y, gyroscope_z, "
                    "imu_temp, mag_field_f, heading"},
        BadFileCase{"unknown_limit", "[radio_temp]\nred_hi = 30\n",
                    ":2:1: radio_temp: unknown limit \"red_hi\"; the limits are red_low, "
                    "yellow_low, yellow_high and red_high"},
        BadFileCase{"text", "[radio_temp]\nred_high = \"30\"\n",
                    ":2:12: radio_temp: red_high is not a finite number"},
        BadFileCase{"boolean", "[radio_temp]\nred_high = true\n",
                    ":2:12: radio_temp: red_high is not a finite number"},
        BadFileCase{"nan", "[radio_temp]\nred_high = nan\n",
                    ":2:12: radio_temp: red_high is not a finite number"},
        BadFileCase{"infinity", "[radio_temp]\nred_low = -inf\n",
                    ":2:11: radio_temp: red_low is not a finite number"},
        BadFileCase{"integer_beyond_a_double", "[radio_temp]\nred_high = 9223372036854775807\n",
                    ":2:12: radio_temp: red_high 9223372036854775807 is an integer too large to "
                    "compare exactly (beyond 2^53, 9007199254740992); write it with a decimal "
                    "point"},
        // Deep enough to overflow the parser's stack, and just past the documented depth.
        BadFileCase{"dotted_key_40000_deep", Repeated("a", 40000, ".") + " = 1\n",
                    std::string(":1:128: ") + kTooDeep},
        BadFileCase{"table_header_40000_deep",
                    std::string("[").append(Repeated("a", 40000, ".")).append("]\n"),
                    std::string(":1:129: ") + kTooDeep},
        BadFileCase{"arrays_40000_deep",
                    std::string("a = ").append(Repeated("[", 40000)).append("\n"),
                    std::string(":1:68: ") + kTooDeep},
        BadFileCase{"inline_tables_40000_deep", Repeated("a = {", 40000) + "\n",
                    std::string(":1:323: ") + kTooDeep},
        // Line ends the parser takes where it expects a key, and fails an assertion on.
        BadFileCase{"form_feed", "[radio_temp]\nred_high = 30\n[\f]\n",
                    ":3:2: not a limits file: U+000C stands where TOML allows none (a control "
                    "character, or a line break other than LF and CR LF)"},
        BadFileCase{"line_separator", "[\xe2\x80\xa8radio_temp]\n",
                    ":1:2: not a limits file: U+2028 stands where TOML allows none (a control "
                    "character, or a line break other than LF and CR LF)"},
        BadFileCase{"next_line", "# \xc3\xa9\xc2\x85\n",
                    ":1:4: not a limits file: U+0085 stands where TOML allows none (a control "
                    "character, or a line break other than LF and CR LF)"},
        BadFileCase{"lone_carriage_return", "[radio_temp]\r\nred_high = 30\r",
                    ":2:14: not a limits file: U+000D stands where TOML allows none (a control "
                    "character, or a line break other than LF and CR LF)"},
        // Characters the parser asks whether they are white space, and reaches a point it
        // takes for unreachable; in texts and comments they are welcome.
        BadFileCase{"cyrillic_in_a_key",
                    "# \xd0\x96\n[radio_temp]\nred_high = 30 # \xd0\x96\n\"\xd0\x96\" = 1\n"
                    "a\xd2\x96 = 1\n",
                    ":5:2: not a limits file: U+0496 stands where TOML takes ASCII only (outside "
                    "texts and comments, and after a backslash)"},
        BadFileCase{"cyrillic_after_a_line_ending_backslash",
                    "[radio_temp]\nred_high = 30\nx = \"\"\"a\\ \n  \xd2\x96\"\"\"\n",
                    ":4:3: not a limits file: U+0496 stands where TOML takes ASCII only (outside "
                    "texts and comments, and after a backslash)"},
        BadFileCase{"nul", std::string("[radio_temp]\nred_high = 30\0\n", 27),
                    ":2:14: not a limits file: U+0000 stands where TOML allows none (a control "
                    "character, or a line break other than LF and CR LF)"},
        BadFileCase{"header_without_a_name", "[radio_temp]\nred_high = 30\n[[ +zz]]\n",
                    ":3:4: not a limits file: a table header needs a name after '['"},
        BadFileCase{"brace_in_an_array", "[radio_temp]\nred_high = 30\nx = [{a = 1},\n  }]\n",
                    ":4:3: not a limits file: '}' inside an array, where it closes no inline "
                    "table"},
        BadFileCase{
            "key_under_a_64_deep_header",
            std::string("[").append(Repeated("a", 64, ".")).append("]\n# [[[[ a.b.c\nb = 1\n"),
            std::string(":3:3: ") + kTooDeep},
        BadFileCase{"not_a_table", "radio_temp = 30\n",
                    ":1:1: radio_temp: needs a table of limits ([radio_temp] with red_low, "
                    "yellow_low, yellow_high or red_high)"},
        BadFileCase{"red_above_yellow", "[radio_temp]\nred_low = 5\nyellow_low = 4\n",
                    ":3:14: radio_temp: red_low 5 must be at most yellow_low 4 (the limits must "
                    "keep red_low <= yellow_low < yellow_high <= red_high)"},
        BadFileCase{"yellows_equal", "[radio_temp]\nyellow_high = 28\nyellow_low = 28\n",
                    ":3:14: radio_temp: yellow_low 28 must be below yellow_high 28 (the limits "
                    "must keep red_low <= yellow_low < yellow_high <= red_high)"},
        BadFileCase{"red_low_above_red_high", "[radio_temp]\nred_low = 40.5\nred_high = 30\n",
                    ":3:12: radio_temp: red_low 40.5 must be below red_high 30 (the limits "
                    "must keep red_low <= yellow_low < yellow_high <= red_high)"},
        BadFileCase{"yellow_high_above_red_high", "[radio_temp]\nyellow_high = 31\nred_high = 30\n",
                    ":3:12: radio_temp: yellow_high 31 must be at most red_high 30 (the limits "
                    "must keep red_low <= yellow_low < yellow_high <= red_high)"},
        BadFileCase{"first_in_the_file_is_named",
                    "[radio_temp]\nred_high = 30\nyellow_high = 31\n[zzz]\n[aaa]\n",
                    ":3:15: radio_temp: yellow_high 31 must be at most red_high 30 (the limits "
                    "must keep red_low <= yellow_low < yellow_high <= red_high)"}),
    [](const auto& info) { return std::string(info.param.name); });

// Missing paths and folders are named with their reason; a readable file is parsed, and radio_temp
// (channel 18) at 31 exceeds its red_high 30.
TEST(LimitsFile, NamesAFileThatCannotBeRead) {
  TempDir dir;
  LimitsFile missing = ReadLimitsFile(dir / "none.toml");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(LimitsProblemText(*missing.problem),
            (dir / "none.toml").string() + ": cannot read the limits: no such file");
  LimitsFile folder = ReadLimitsFile(dir.path());
  ASSERT_FALSE(folder.ok());
  EXPECT_EQ(LimitsProblemText(*folder.problem),
            dir.path().string() + ": cannot read the limits: it is a folder");
  WriteFile(dir / "good.toml", std::string("[radio_temp]\nred_high = 30\n"));
  const LimitsFile good = ReadLimitsFile(dir / "good.toml");
  ASSERT_TRUE(good.ok());
  EXPECT_EQ(good.limits.Judge(18, 31).level, kR);
}

// Files that are not limits files, refused at once, unread or read no further than needed.
struct RefusedFileCase {
  // The case's name in gtest's output.
  const char* name;
  // Makes the file in `dir` and returns its path.
  std::filesystem::path (*make)(const std::filesystem::path& dir);
  std::string message;  // after the path
};

std::ostream& operator<<(std::ostream& out, const RefusedFileCase& c) { return out << c.name; }

class RefusedLimitsFileTest : public ::testing::TestWithParam<RefusedFileCase> {};

// Each case makes its file in a fresh temporary folder, so cases do not see each other's files.
TEST_P(RefusedLimitsFileTest, IsRefusedAtOnceWithWhy) {
  const RefusedFileCase& c = GetParam();
  TempDir dir;
  const std::filesystem::path file = c.make(dir.path());
  const LimitsFile read = ReadLimitsFile(file);
  ASSERT_FALSE(read.ok());
  // The expected text is the made file's path followed by the case's message.
  EXPECT_EQ(LimitsProblemText(*read.problem), file.string() + c.message);
  EXPECT_TRUE(read.limits.Empty());
}

std::filesystem::path OverOneMiB(const std::filesystem::path& dir) {
  // 27 bytes of valid table plus 2^20 '#' make 1048603 bytes, the size the message quotes; the
  // padding is one TOML comment, so only the size is at fault.
  WriteFile(dir / "big.toml", std::string("[radio_temp]\nred_high = 30\n").append(1 << 20, '#'));
  return dir / "big.toml";
}

std::filesystem::path DeeplyNested(const std::filesystem::path& dir) {
  WriteFile(dir / "deep.toml", std::string("[radio_temp]\nred_high = 30\n")
                                   .append(Repeated("a", 40000, "."))
                                   .append(" = 1\n"));
  return dir / "deep.toml";
}

std::filesystem::path HugeInteger(const std::filesystem::path& dir) {
  // 2^63 - 1 is above 2^53, past which a double no longer holds every integer exactly.
  WriteFile(dir / "huge.toml", std::string("[battery_voltage]\nred_high = 9223372036854775807\n"));
  return dir / "huge.toml";
}

#ifndef _WIN32
// A FIFO with no writer: a blocking open of it for reading would wait for one, and the case
// expects it refused as not a regular file.
std::filesystem::path FifoWithoutWriter(const std::filesystem::path& dir) {
  const std::filesystem::path fifo = dir / "limits.fifo";
  EXPECT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  return fifo;
}

// A device with no end to its data, expected to be refused as not a regular file.
std::filesystem::path EndlessDevice(const std::filesystem::path&) { return "/dev/zero"; }
#endif

// The FIFO and device cases need POSIX mkfifo and /dev/zero, so they are added only outside
// Windows.
std::vector<RefusedFileCase> RefusedFiles() {
  std::vector<RefusedFileCase> cases = {
      {"over_one_mib", OverOneMiB,
       ": cannot read the limits: 1048603 bytes, more than the 1048576 (1 MiB) a limits file "
       "may hold"},
      {"nested_40000_deep", DeeplyNested, std::string(":3:126: ") + kTooDeep},
      {"integer_beyond_a_double", HugeInteger,
       ":2:12: battery_voltage: red_high 9223372036854775807 is an integer too large to compare "
       "exactly (beyond 2^53, 9007199254740992); write it with a decimal point"},
  };
#ifndef _WIN32
  cases.push_back(
      {"fifo_without_writer", FifoWithoutWriter, ": cannot read the limits: not a regular file"});
  cases.push_back({"dev_zero", EndlessDevice, ": cannot read the limits: not a regular file"});
#endif
  return cases;
}

INSTANTIATE_TEST_SUITE_P(LimitsFile, RefusedLimitsFileTest, ::testing::ValuesIn(RefusedFiles()),
                         [](const auto& info) { return std::string(info.param.name); });

// Padding brings the file to exactly 1 << 20 bytes, so a file of the full size limit is still
// parsed.
TEST(LimitsFile, OneMiBIsRead) {
  TempDir dir;
  const std::string table = "[radio_temp]\nred_high = 30\n";
  WriteFile(dir / "full.toml", table + std::string((1 << 20) - table.size(), '#'));
  const LimitsFile read = ReadLimitsFile(dir / "full.toml");
  ASSERT_TRUE(read.ok()) << LimitsProblemText(*read.problem);
  EXPECT_TRUE(read.limits.Has(18));
}

TEST(LimitsFile, NestingOfTheDocumentedDepthIsParsed) {
  // 64 levels: refused by the parser for its unknown channel, not for its depth.
  const LimitsFile file = ParseLimits(Repeated("a", 64, ".") + " = 1\n", "limits.toml");
  ASSERT_FALSE(file.ok());
  // The kind, not the text, is checked: the first key "a" names no channel.
  EXPECT_EQ(file.problem->kind, LimitsProblem::Kind::kUnknownChannel);
}

TEST(LimitsFile, TheExampleIsReadAndSaysItIsOnlyAnExample) {
  // The example limits file's path comes from the build as ORIBI2_LIMITS_EXAMPLE; it must parse,
  // give battery_voltage limits and carry its warning text.
  const LimitsFile example = ReadLimitsFile(ORIBI2_LIMITS_EXAMPLE);
  ASSERT_TRUE(example.ok()) << LimitsProblemText(*example.problem);
  EXPECT_TRUE(example.limits.Has(kBattery));
  EXPECT_NE(testing::ReadFile(ORIBI2_LIMITS_EXAMPLE).find("NOT THE SPACECRAFT'S REAL LIMITS"),
            std::string::npos);
}

TEST(LimitTally, CountsPerChannelAndKeepsTheFirstRecordOutside) {
  const Limits limits = Parsed(std::string("[battery_voltage]\n") + kAll);
  LimitTally tally;
  TelemetryRecord record;
  // Raw battery voltages: 9.779749 - raw * 0.010101 is 3.72 V (nominal), 3.21 (yellow low),
  // 5.23 (red high), 4.12 (yellow high) and 1.70 (red low).
  const std::uint16_t raws[] = {600, 650, 450, 560, 800};
  // Offset of the battery voltage's two bytes within the sample, which begins at
  // kFirstSamplePosition.
  const std::size_t at =
      static_cast<std::size_t>(Channel(kBattery).position - kFirstSamplePosition);
  for (int i = 0; i < 5; ++i) {
    // Big-endian: high byte first.
    record.sample[at] = static_cast<std::uint8_t>(raws[i] >> 8);
    record.sample[at + 1] = static_cast<std::uint8_t>(raws[i]);
    record.time = RecordTime(1000 * (i + 1), true);
    // Add returns true only for the two red records (i = 2 at 5.23 V and i = 4 at 1.70 V), not for
    // the yellow ones.
    EXPECT_EQ(tally.Add(limits, record, i + 11), i == 2 || i == 4) << i;
  }
  const LimitTally::Channel& battery = tally.Of(kBattery);
  EXPECT_EQ(battery.yellow, 2);
  EXPECT_EQ(battery.red, 2);
  // The first record outside nominal is the yellow one at i = 1, numbered 12 and timed at 2000 ms,
  // so a yellow record is kept as first even though Add returned false for it.
  EXPECT_EQ(battery.first_record, 12);
  EXPECT_EQ(battery.first_time.Millis(), 2000);
  // Channel 0 has no limits, so nothing of it is outside.
  EXPECT_EQ(tally.Of(0).Outside(), 0);
  EXPECT_TRUE(tally.AnyOutside());
}

// Judging a record by its raw integers against thresholds found once per channel gives, for
// every raw value of every channel, the verdicts of judging its values: each 16-bit field and
// byte takes every raw value, each 32-bit field every multiple of 65537 (0 to 2^32 - 1) and the
// raw values next to each limit; then random samples, whose magnetometer values differ (the
// field strength is judged by the sum of their squares).
struct RawLimitsCase {
  // The case's name in gtest's output.
  const char* name;
  // The four limits of a channel from four of its values, lowest first; a limit not given is
  // left out.
  ChannelLimits (*limits)(const std::array<double, 4>& values);
};

std::ostream& operator<<(std::ostream& out, const RawLimitsCase& c) { return out << c.name; }

class JudgeRecordTest : public ::testing::TestWithParam<RawLimitsCase> {};

// e.g. 0xFFFF * 65537 = 0xFFFFFFFF and 1 * 65537 = 0x00010001: the raw value repeated in both
// halves.
constexpr std::uint32_t kWide = 65537;  // a 16-bit number times it spans 32 bits

// Sets every field read from the sample to `raw`: 16-bit fields and bytes to its low bits,
// 32-bit ones to `wide`.
void SetEveryField(TelemetryRecord& record, std::uint16_t raw, std::uint32_t wide) {
  // Channels from kMagneticField on are not set here; the callers set heading on the record
  // themselves.
  for (int ch = 0; ch < channel::kMagneticField; ++ch) {
    const ChannelInfo& info = Channel(ch);
    auto* at = record.sample.data() + (info.position - kFirstSamplePosition);
    switch (info.source) {
      case ChannelSource::kU32:
        // Most significant byte first, as for the 16-bit fields.
        for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(wide >> (24 - 8 * i));
        break;
      case ChannelSource::kU16:
      case ChannelSource::kS16:
        at[0] = static_cast<std::uint8_t>(raw >> 8);
        at[1] = static_cast<std::uint8_t>(raw);
        break;
      case ChannelSource::kByte:
        at[0] = static_cast<std::uint8_t>(raw);
        break;
      // Computed channels read nothing from the sample.
      case ChannelSource::kComputed:
        break;
    }
  }
}

// For each channel, four random raw values give four channel values that become its limits, so the
// exhaustive sweep below meets values exactly at every limit.
TEST_P(JudgeRecordTest, GivesTheVerdictsOfTheValuesForEveryRawValue) {
  // Fixed seed: every run picks the same limits and samples, so a failure repeats.
  std::mt19937 random(20240601);
  std::uniform_int_distribution<int> any_raw(0, 0xFFFF);
  Limits limits;
  std::vector<std::uint32_t> wide_raws;
  for (int ch = 0; ch < kChannelCount; ++ch) {
    // Four raw values of the channel, and the values they give.
    std::array<double, 4> values{};
    TelemetryRecord record;
    for (double& value : values) {
      const auto raw = static_cast<std::uint16_t>(any_raw(random));
      SetEveryField(record, raw, raw * kWide);
      // Heading is not in the sample; raw / 182 spreads the raw values over about 0 to 360.
      record.heading = raw / 182.0;
      value = ChannelValue(record, ch);
      // The 32-bit values just either side of each limit's raw value; unsigned arithmetic wraps
      // them at 0 and 2^32 - 1.
      for (const std::uint32_t near : {raw * kWide - 1, raw * kWide + 1}) wide_raws.push_back(near);
    }
    std::sort(values.begin(), values.end());
    // Equal middle values would break yellow_low < yellow_high, so yellow_high moves up by one
    // representable double.
    if (values[1] == values[2]) values[2] = std::nextafter(values[2], 1e300);  // yellow_low < yellow_high
    limits.Set(ch, GetParam().limits(values));
  }
  const auto check = [&](const TelemetryRecord& record, const std::string& what) {
    // JudgeRecord gives one bit per channel in each of its red and yellow masks.
    const Limits::RecordBands bands = limits.JudgeRecord(record);
    for (int ch = 0; ch < kChannelCount; ++ch) {
      const LimitLevel level = limits.Level(ch, ChannelValue(record, ch));
      const bool red = (bands.red >> ch & 1) != 0;
      const bool yellow = (bands.yellow >> ch & 1) != 0;
      if (red != (level == LimitLevel::kRed) || yellow != (level == LimitLevel::kYellow)) {
        ADD_FAILURE() << ChannelColumnName(ch) << " of " << what << ": value "
                      << ChannelValue(record, ch) << " judged red " << red << ", yellow "
                      << yellow << " instead of level " << static_cast<int>(level);
        // Stops at the first disagreeing record so a broken case reports one failure rather than
        // thousands.
        return false;
      }
    }
    return true;
  };
  TelemetryRecord record;
  // A 32-bit counter, since a 16-bit one could never pass 0xFFFF and the loop would not end.
  for (std::uint32_t raw = 0; raw <= 0xFFFF; ++raw) {
    SetEveryField(record, static_cast<std::uint16_t>(raw), raw * kWide);
    record.heading = raw / 182.0;
    if (!check(record, "raw value " + std::to_string(raw))) return;
  }
  for (const std::uint32_t wide : wide_raws) {
    // Every 16-bit field and byte is zero here; only the 32-bit fields take the values next to the
    // limits.
    SetEveryField(record, 0, wide);
    if (!check(record, "32-bit raw value " + std::to_string(wide))) return;
  }
  // The field strength of magnetometer values apart, and every other channel's value again.
  std::uniform_int_distribution<int> any_byte(0, 0xFF);
  // Fully random bytes give magnetometer axes that differ, so the field strength, judged from
  // their squares, sees values the uniform sweeps never give; heading keeps its last value.
  for (int n = 0; n < 200000; ++n) {
    for (std::uint8_t& byte : record.sample) byte = static_cast<std::uint8_t>(any_byte(random));
    if (!check(record, "random sample " + std::to_string(n))) return;
  }
}

// Only a direction for nextafter, beyond any channel value used here.
constexpr double kFar = 1e300;

INSTANTIATE_TEST_SUITE_P(
    Limits, JudgeRecordTest,
    ::testing::Values(
        RawLimitsCase{"at_values",
                      [](const std::array<double, 4>& v) {
                        // Limits exactly at the sampled values, where a value on a limit counts as
                        // the band inside it.
                        return ChannelLimits{v[0], v[1], v[2], v[3]};
                      }},
        RawLimitsCase{"just_beside_values",
                      [](const std::array<double, 4>& v) {
                        // Each limit one representable double from its value: red_low down,
                        // yellow_low up, yellow_high down unless that would not leave it above
                        // v[1], red_high up.
                        return ChannelLimits{std::nextafter(v[0], -kFar),
                                             std::nextafter(v[1], kFar),
                                             std::nextafter(v[2], -kFar) > v[1]
                                                 ? std::nextafter(v[2], -kFar)
                                                 : v[2],
                                             std::nextafter(v[3], kFar)};
                      }},
        RawLimitsCase{"without_yellow",
                      [](const std::array<double, 4>& v) {
                        // Red limits only, so no value can be yellow.
                        return ChannelLimits{v[0], std::nullopt, std::nullopt, v[3]};
                      }},
        RawLimitsCase{"without_red",
                      [](const std::array<double, 4>& v) {
                        // Yellow limits only, so no value can be red.
                        return ChannelLimits{std::nullopt, v[1], v[2], std::nullopt};
                      }},
        RawLimitsCase{"every_value_below_red_low",
                      [](const std::array<double, 4>&) {
                        // Per the case name, red_low and yellow_low lie above every channel value,
                        // so each value must be judged red low.
                        return ChannelLimits{1e12, 1e12, 2e12, std::nullopt};
                      }},
        RawLimitsCase{"every_value_above_yellow_high",
                      [](const std::array<double, 4>&) {
                        // Per the case name, yellow_high lies below and red_high above every
                        // channel value, so each value must be judged yellow high.
                        return ChannelLimits{std::nullopt, -2e12, -1e12, 1e12};
                      }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace oribi2
