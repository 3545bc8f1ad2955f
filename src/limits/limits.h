// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "decoding/telemetry_record.h"

namespace oribi2 {

// How far a value lies outside its channel's limits.
enum class LimitLevel : std::uint8_t { kNominal, kYellow, kRed };
enum class LimitSide : std::uint8_t { kLow, kHigh };

struct LimitJudgement {
  LimitLevel level = LimitLevel::kNominal;
  LimitSide side = LimitSide::kLow;  // meaningful only outside the nominal band

  bool operator==(const LimitJudgement&) const = default;
};

// The four limits of one channel as a file gives them; a limit not given is empty.
struct ChannelLimits {
  std::optional<double> red_low;
  std::optional<double> yellow_low;
  std::optional<double> yellow_high;
  std::optional<double> red_high;

  bool Any() const { return red_low || yellow_low || yellow_high || red_high; }
  // The limits in rising order: 0 red_low, 1 yellow_low, 2 yellow_high, 3 red_high.
  std::optional<double>& At(std::size_t i) {
    return i == 0 ? red_low : i == 1 ? yellow_low : i == 2 ? yellow_high : red_high;
  }
  const std::optional<double>& At(std::size_t i) const {
    return const_cast<ChannelLimits&>(*this).At(i);
  }
};

// The limits of every channel, and the band of a value among them. A limit belongs to the band
// inside it: a value equal to yellow_high is nominal, one equal to red_high is yellow. A side
// without a yellow limit goes straight from nominal to red; one without a red limit has no red
// band. A value that is not a number is nominal.
class Limits {
 public:
  // Without a limit for any channel: every value is nominal.
  Limits();

  // Sets channel `ch`'s limits; the order red_low <= yellow_low < yellow_high <= red_high of
  // those given is the reader's to check.
  void Set(int ch, const ChannelLimits& limits);
  const ChannelLimits& Of(int ch) const { return given_[static_cast<std::size_t>(ch)]; }
  bool Has(int ch) const { return Of(ch).Any(); }
  bool Empty() const { return limited_count_ == 0; }
  // The channels with any limit, in channel order: the only ones worth judging.
  std::span<const std::uint8_t> LimitedChannels() const {
    return {limited_.data(), static_cast<std::size_t>(limited_count_)};
  }

  LimitJudgement Judge(int ch, double value) const {
    const Bounds& b = bounds_[static_cast<std::size_t>(ch)];
    if (value < b.yellow_low) {
      return {value < b.red_low ? LimitLevel::kRed : LimitLevel::kYellow, LimitSide::kLow};
    }
    if (value > b.yellow_high) {
      return {value > b.red_high ? LimitLevel::kRed : LimitLevel::kYellow, LimitSide::kHigh};
    }
    return {};
  }

  // The level alone, without branches: for judging many values.
  LimitLevel Level(int ch, double value) const {
    const Bounds& b = bounds_[static_cast<std::size_t>(ch)];
    // A missing yellow limit stands at the red one, so a red value counts twice.
    const int level = static_cast<int>(value < b.yellow_low) + static_cast<int>(value < b.red_low) +
                      static_cast<int>(value > b.yellow_high) +
                      static_cast<int>(value > b.red_high);
    return static_cast<LimitLevel>(level);
  }

  // The limit that a value judged `judgement` has crossed (nominal: none).
  std::optional<double> Crossed(int ch, LimitJudgement judgement) const;

  // The channels of a record, by bit (1 << channel), whose values lie in a yellow band and
  // beyond a red limit: for every record the same as Level() of its values.
  struct RecordBands {
    std::uint32_t yellow = 0;
    std::uint32_t red = 0;
  };
  RecordBands JudgeRecord(const TelemetryRecord& record) const;

  // How JudgeRecord() reads a sample: vectors of eight 16-bit lanes, and the other channels.
  static constexpr int kWordVectors = 3;
  static constexpr int kWordLanes = 8 * kWordVectors;
  static constexpr int kOtherRawChannels = 7;

  // The limits as integers, found once per channel. A limit splits a channel's raw values
  // into those whose values lie beyond it and the others, one side a run of the lowest raw
  // values, the other of the highest (values rise or fall with raw values): so each of the
  // four comparisons with a limit becomes raw < first or raw > last, and one that holds for
  // every raw value is counted in `always`. The sum is Level()'s for every raw value.
  template <typename Raw>
  struct RawBounds {
    Raw first_a;  // raw < first_a, raw < first_b: the limits beyond the lowest raw values
    Raw first_b;
    Raw last_a;  // raw > last_a, raw > last_b: those beyond the highest
    Raw last_b;
    Raw always;
  };

 private:
  // The limits as the comparisons need them: a missing yellow limit stands at the red one, a
  // missing red limit at infinity.
  struct Bounds {
    double red_low = -std::numeric_limits<double>::infinity();
    double yellow_low = -std::numeric_limits<double>::infinity();
    double yellow_high = std::numeric_limits<double>::infinity();
    double red_high = std::numeric_limits<double>::infinity();
  };
  // The channels of 16 bits, read in lanes of eight straight from the sample: the 16-bit raw
  // value, with the sign bit flipped where it is unsigned so that signed order is its order.
  struct WordBounds {
    alignas(16) std::array<std::int16_t, kWordLanes> first_a;
    alignas(16) std::array<std::int16_t, kWordLanes> first_b;
    alignas(16) std::array<std::int16_t, kWordLanes> last_a;
    alignas(16) std::array<std::int16_t, kWordLanes> last_b;
    alignas(16) std::array<std::int16_t, kWordLanes> always;
  };
  // The 32-bit counters and the bytes, in lanes of 32 bits: the raw value with the sign bit
  // flipped.
  static constexpr int kOtherLanes = 8;
  struct OtherBounds {
    alignas(16) std::array<std::int32_t, kOtherLanes> first_a;
    alignas(16) std::array<std::int32_t, kOtherLanes> first_b;
    alignas(16) std::array<std::int32_t, kOtherLanes> last_a;
    alignas(16) std::array<std::int32_t, kOtherLanes> last_b;
    alignas(16) std::array<std::int32_t, kOtherLanes> always;
  };
  void SetRawBounds(int ch);
  void SetFieldBounds();

  std::array<ChannelLimits, kChannelCount> given_;
  std::array<Bounds, kChannelCount> bounds_;
  WordBounds words_{};
  OtherBounds others_{};
  // The field strength's, over the sum of the magnetometer's squared raw values.
  RawBounds<std::int64_t> field_{};
  bool judge_magnetic_field_ = false;
  bool judge_heading_ = false;
  std::array<std::uint8_t, kChannelCount> limited_{};
  int limited_count_ = 0;
};

// "yellow low", "red high": the band a judged value lies in; "nominal" inside the limits.
std::string_view BandName(LimitJudgement judgement);
// "yellow_low", "red_high": the file's name of the limit crossed into that band.
std::string_view LimitKey(LimitJudgement judgement);

// Why a limits file was refused, as a value; LimitsProblemText (exports/limits_text.h) puts it in
// words. Line and column count from 1; 0 where the reason has no place in the file (it cannot
// be read, or is too large).
struct LimitsProblem {
  enum class Kind {
    kCannotRead,       // detail: the system's reason (also: not a regular file)
    kTooLarge,         // size: the file's size in bytes, over kMaxLimitsFileSize
    kNestedTooDeep,    // the place where the nesting passes kMaxLimitsNesting
    kStrayCharacter,   // detail: the character as U+XXXX, one TOML allows nowhere
    kNotAscii,         // detail: the character as U+XXXX, outside texts and comments
    kHeaderWithoutName,  // the place after '[' where a table's name should begin
    kBraceInArray,     // the place of a '}' in an array
    kSyntax,           // detail: the parser's description
    kNotATable,        // channel: a channel given a value rather than a table of limits
    kUnknownChannel,   // channel: the name given
    kUnknownKey,       // channel, key
    kNotANumber,       // channel, key
    kInexactInteger,   // channel, key, detail: an integer too large for a double to hold exactly
    kOrder,            // channel; key and value, other_key and other_value: the pair out of order
  };
  Kind kind = Kind::kSyntax;
  std::filesystem::path file;
  int line = 0;
  int column = 0;
  std::string channel;
  std::string key;
  std::string detail;
  double value = 0;
  std::string other_key;
  double other_value = 0;
  std::uintmax_t size = 0;
};

// A limits file holds a few small tables: one larger is not one, and is refused unread.
inline constexpr std::uintmax_t kMaxLimitsFileSize = 1 << 20;
// How deep a limits file may nest (it needs 2: a channel's table and its limits). Each part of
// a table header or a dotted key, each inline table and each array counts a level. Deeper
// nesting is refused before the TOML parser, which recurses once per level, sees it.
inline constexpr int kMaxLimitsNesting = 64;

// A limits file read whole: its limits, or why it was refused as a whole.
struct LimitsFile {
  Limits limits;
  std::optional<LimitsProblem> problem;

  bool ok() const { return !problem; }
};

// Reads limits from TOML: one table per channel, named as the analysis table names the
// channel (battery_voltage), holding any of red_low, yellow_low, yellow_high and red_high as
// finite numbers in the order red_low <= yellow_low < yellow_high <= red_high. `file` names
// the text in problems.
LimitsFile ParseLimits(std::string_view text, const std::filesystem::path& file);
// The same from a file, which must be a regular file of at most kMaxLimitsFileSize bytes: a
// FIFO, a device or a folder is refused before it is opened, so none can hold the reader up.
LimitsFile ReadLimitsFile(const std::filesystem::path& file);

// What a batch's records did against the limits, per channel: how many values lay in a yellow
// band and beyond a red limit, and the first record outside the limits with its time.
class LimitTally {
 public:
  struct Channel {
    std::int64_t yellow = 0;
    std::int64_t red = 0;
    std::int64_t first_record = 0;  // 0: none outside the limits
    RecordTime first_time;

    std::int64_t Outside() const { return yellow + red; }
  };

  // Judges every channel of record number `n`; records are added in order. True when a value
  // of it lies beyond a red limit.
  bool Add(const Limits& limits, const TelemetryRecord& record, std::int64_t n);
  void Clear() { channels_ = {}; }

  const Channel& Of(int ch) const { return channels_[static_cast<std::size_t>(ch)]; }
  // Whether any value lay outside the limits.
  bool AnyOutside() const;

 private:
  std::array<Channel, kChannelCount> channels_{};
};

}  // namespace oribi2
