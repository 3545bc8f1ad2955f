// SPDX-License-Identifier: GPL-3.0-or-later
#include "limits/limits.h"

#include <toml++/toml.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

#include "decoding/byte_source.h"
#include "decoding/channel_table.h"
#include "decoding/channel_values.h"
#include "decoding/file_error.h"
#include "limits/toml_nesting.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace oribi2 {
namespace {

constexpr std::array<std::string_view, 4> kKeys = {"red_low", "yellow_low", "yellow_high",
                                                   "red_high"};

int ChannelNamed(std::string_view name) {
  for (int ch = 0; ch < kChannelCount; ++ch) {
    if (ChannelColumnName(ch) == name) return ch;
  }
  return -1;
}

// Keeps the problem that comes first in the file: a table's keys are not visited in the order
// written.
class FirstProblem {
 public:
  void Offer(LimitsProblem problem) {
    const auto place = [](const LimitsProblem& p) { return std::pair(p.line, p.column); };
    if (!problem_ || place(problem) < place(*problem_)) problem_ = std::move(problem);
  }
  std::optional<LimitsProblem> Take() { return std::move(problem_); }

 private:
  std::optional<LimitsProblem> problem_;
};

LimitsProblem ProblemAt(LimitsProblem::Kind kind, const std::filesystem::path& file,
                        const toml::source_region& where) {
  LimitsProblem problem;
  problem.kind = kind;
  problem.file = file;
  problem.line = static_cast<int>(where.begin.line);
  problem.column = static_cast<int>(where.begin.column);
  return problem;
}

// "U+000C"
std::string CodePointText(char32_t c) {
  constexpr std::string_view kHex = "0123456789ABCDEF";
  const auto code = static_cast<std::uint32_t>(c);
  std::string text = "U+";
  for (int shift = code > 0xFFFF ? 20 : 12; shift >= 0; shift -= 4) text += kHex[(code >> shift) & 0xF];
  return text;
}

}  // namespace

namespace {

// A channel whose value falls as its raw value rises: offset - raw * factor.
constexpr bool Falling(const ChannelInfo& info) {
  return info.calibration == Calibration::kOffsetMinus;
}

constexpr bool Word(const ChannelInfo& info) {
  return info.source == ChannelSource::kU16 || info.source == ChannelSource::kS16;
}

// The frame positions of the first field of each vector of 16-bit lanes: channels 4 to 18 and
// 22 to 28 lie next to each other in the sample.
constexpr std::array<int, Limits::kWordVectors> kWordStarts = {34, 50, 73};

// The channel in a lane, or -1 for a lane of other bytes (judged as never outside).
constexpr int LaneChannel(int lane) {
  const int position = kWordStarts[static_cast<std::size_t>(lane / 8)] + 2 * (lane % 8);
  for (int ch = 0; ch < channel::kMagneticField; ++ch) {
    if (Word(Channel(ch)) && Channel(ch).position == position) return ch;
  }
  return -1;
}

// The lane of a 16-bit channel.
constexpr int LaneOf(int ch) {
  for (int lane = 0; lane < Limits::kWordLanes; ++lane) {
    if (LaneChannel(lane) == ch) return lane;
  }
  return -1;
}

// The channel of each vector's first lane; the lanes that follow hold the channels that follow.
constexpr std::array<int, Limits::kWordVectors> kFirstLaneChannels = {LaneChannel(0),
                                                                       LaneChannel(8),
                                                                       LaneChannel(16)};

// The other channels read from the sample: the 32-bit counters and the bytes.
constexpr std::array<int, Limits::kOtherRawChannels> kOtherSampleChannels = [] {
  std::array<int, Limits::kOtherRawChannels> channels{};
  std::size_t n = 0;
  for (int ch = 0; ch < channel::kMagneticField; ++ch) {
    if (!Word(Channel(ch))) channels[n++] = ch;
  }
  return channels;
}();

constexpr bool LanesHoldEveryWordChannel() {
  int others = 0;
  for (int ch = 0; ch < channel::kMagneticField; ++ch) {
    if (!Word(Channel(ch))) {
      ++others;
      continue;
    }
    const int lane = LaneOf(ch);
    if (lane < 0 || ch - kFirstLaneChannels[static_cast<std::size_t>(lane / 8)] != lane % 8) {
      return false;
    }
  }
  return others == Limits::kOtherRawChannels;
}
static_assert(LanesHoldEveryWordChannel());

// A lane's sign bit flip: unsigned 16-bit values compared in signed order.
constexpr std::array<std::int16_t, Limits::kWordLanes> kLaneFlips = [] {
  std::array<std::int16_t, Limits::kWordLanes> flips{};
  for (int lane = 0; lane < Limits::kWordLanes; ++lane) {
    const int ch = LaneChannel(lane);
    if (ch >= 0 && Channel(ch).source == ChannelSource::kU16) {
      flips[static_cast<std::size_t>(lane)] = std::numeric_limits<std::int16_t>::min();
    }
  }
  return flips;
}();
alignas(16) constexpr std::array<std::int16_t, Limits::kWordLanes> kAlignedLaneFlips = kLaneFlips;

// The raw values of a channel as the judging holds them (its key), lowest and highest; and the
// value of a key, computed as ChannelValue() computes it.
struct KeyRange {
  std::int64_t low;
  std::int64_t high;
};

KeyRange KeysOf(const ChannelInfo& info) {
  switch (info.source) {
    case ChannelSource::kU32:
      return {0, 0xFFFFFFFF};
    case ChannelSource::kU16:
    case ChannelSource::kS16:
      return {std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()};
    case ChannelSource::kByte:
      return {0, 0xFF};
    case ChannelSource::kComputed:
      break;
  }
  return {0, 0};
}

double ValueOfKey(const ChannelInfo& info, std::int64_t key) {
  const std::int64_t raw = info.source == ChannelSource::kU16 ? key + 0x8000 : key;
  return Calibrate(info, static_cast<double>(raw));
}

// The first key of `range` for which `holds` is false, high + 1 when it holds for all; `holds`
// must hold for the keys below some key and for none from it on.
template <typename Predicate>
std::int64_t FirstNotHolding(KeyRange range, const Predicate& holds) {
  std::int64_t low = range.low;
  std::int64_t high = range.high + 1;
  while (low < high) {
    const std::int64_t middle = low + (high - low) / 2;
    if (holds(middle)) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

}  // namespace

Limits::Limits() {
  for (int ch = 0; ch < channel::kMagneticField; ++ch) SetRawBounds(ch);
  // Lanes without a channel: never outside.
  for (int lane = 0; lane < kWordLanes; ++lane) {
    const auto i = static_cast<std::size_t>(lane);
    if (LaneChannel(lane) >= 0) continue;
    words_.first_a[i] = words_.first_b[i] = std::numeric_limits<std::int16_t>::min();
    words_.last_a[i] = words_.last_b[i] = std::numeric_limits<std::int16_t>::max();
  }
  for (std::size_t i = kOtherSampleChannels.size(); i < kOtherLanes; ++i) {
    others_.first_a[i] = others_.first_b[i] = std::numeric_limits<std::int32_t>::min();
    others_.last_a[i] = others_.last_b[i] = std::numeric_limits<std::int32_t>::max();
  }
}

namespace {

// The thresholds of the limits `b` over the keys `keys`, whose values `value_of_key` gives,
// rising with the key, or falling where `falling`.
template <typename ValueOfKey>
Limits::RawBounds<std::int64_t> FindRawBounds(KeyRange keys, const ValueOfKey& value_of_key,
                                              bool falling, double red_low, double yellow_low,
                                              double yellow_high, double red_high) {
  Limits::RawBounds<std::int64_t> raw{keys.low, keys.low, keys.high, keys.high, 0};
  std::int64_t* first = &raw.first_a;
  std::int64_t* last = &raw.last_a;
  // The keys for which `beyond` holds: a run of the lowest (raw < first) or of the highest
  // (raw > last); a comparison that never holds keeps the bound that never holds either.
  const auto add = [&](bool lowest, const auto& beyond) {
    if (lowest) {
      const std::int64_t f = FirstNotHolding(keys, beyond);
      if (f > keys.high) {
        ++raw.always;
      } else {
        *first = f;
      }
      first = &raw.first_b;
    } else {
      const std::int64_t l =
          FirstNotHolding(keys, [&](std::int64_t key) { return !beyond(key); }) - 1;
      if (l < keys.low) {
        ++raw.always;
      } else {
        *last = l;
      }
      last = &raw.last_b;
    }
  };
  for (const double limit : {red_low, yellow_low}) {
    add(!falling, [&](std::int64_t key) { return value_of_key(key) < limit; });
  }
  for (const double limit : {yellow_high, red_high}) {
    add(falling, [&](std::int64_t key) { return value_of_key(key) > limit; });
  }
  return raw;
}

// The field strength F is the root of 100 (x^2 + y^2 + z^2) for the magnetometer's raw values,
// computed exactly in double precision (every term and sum is an integer below 2^53), so F rises
// with the integer sum of the squares: its limits become thresholds on that sum.
constexpr KeyRange kSquareSums = {0, 3 * std::int64_t{0x8000} * 0x8000};
double FieldOfSquareSum(std::int64_t sum) { return std::sqrt(static_cast<double>(100 * sum)); }

}  // namespace

void Limits::SetFieldBounds() {
  const Bounds& b = bounds_[channel::kMagneticField];
  field_ = FindRawBounds(kSquareSums, FieldOfSquareSum, false, b.red_low, b.yellow_low,
                         b.yellow_high, b.red_high);
}

void Limits::SetRawBounds(int ch) {
  const ChannelInfo& info = Channel(ch);
  const KeyRange keys = KeysOf(info);
  const Bounds& b = bounds_[static_cast<std::size_t>(ch)];
  const RawBounds<std::int64_t> raw = FindRawBounds(
      keys, [&](std::int64_t key) { return ValueOfKey(info, key); }, Falling(info), b.red_low,
      b.yellow_low, b.yellow_high, b.red_high);
  if (Word(info)) {
    const auto lane = static_cast<std::size_t>(LaneOf(ch));
    words_.first_a[lane] = static_cast<std::int16_t>(raw.first_a);
    words_.first_b[lane] = static_cast<std::int16_t>(raw.first_b);
    words_.last_a[lane] = static_cast<std::int16_t>(raw.last_a);
    words_.last_b[lane] = static_cast<std::int16_t>(raw.last_b);
    words_.always[lane] = static_cast<std::int16_t>(raw.always);
    return;
  }
  const auto flip = [](std::int64_t key) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(key) ^ 0x80000000u);
  };
  for (std::size_t i = 0; i < kOtherSampleChannels.size(); ++i) {
    if (kOtherSampleChannels[i] != ch) continue;
    others_.first_a[i] = flip(raw.first_a);
    others_.first_b[i] = flip(raw.first_b);
    others_.last_a[i] = flip(raw.last_a);
    others_.last_b[i] = flip(raw.last_b);
    others_.always[i] = static_cast<std::int32_t>(raw.always);
  }
}

namespace {

// The red lanes and the nominal lanes of vector V of a record's 16-bit channels, by bit.
template <int V>
std::pair<std::uint32_t, std::uint32_t> JudgeWords(
    const TelemetryRecord& record, const std::array<std::int16_t, Limits::kWordLanes>& first_a,
    const std::array<std::int16_t, Limits::kWordLanes>& first_b,
    const std::array<std::int16_t, Limits::kWordLanes>& last_a,
    const std::array<std::int16_t, Limits::kWordLanes>& last_b,
    const std::array<std::int16_t, Limits::kWordLanes>& always) {
  constexpr std::size_t kFirstLane = 8 * V;
  constexpr auto kAt = static_cast<std::size_t>(kWordStarts[V] - kFirstSamplePosition);
  // The last vector would reach past the sample's end: it is read from 2 bytes earlier and
  // moved down; its last lane, then empty, is never judged outside.
  constexpr std::size_t kLoadAt = std::min(kAt, kSampleSize - 16);
  constexpr int kShift = static_cast<int>(kAt - kLoadAt);
#if defined(__SSE2__) || defined(_M_X64)
  const auto load = [](const std::array<std::int16_t, Limits::kWordLanes>& lanes) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(lanes.data() + kFirstLane));
  };
  __m128i w = _mm_srli_si128(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(record.sample.data() + kLoadAt)), kShift);
  w = _mm_or_si128(_mm_slli_epi16(w, 8), _mm_srli_epi16(w, 8));  // big-endian
  w = _mm_xor_si128(w, load(kAlignedLaneFlips));
  // A comparison that holds gives -1.
  __m128i level = load(always);
  level = _mm_sub_epi16(level, _mm_cmplt_epi16(w, load(first_a)));
  level = _mm_sub_epi16(level, _mm_cmplt_epi16(w, load(first_b)));
  level = _mm_sub_epi16(level, _mm_cmpgt_epi16(w, load(last_a)));
  level = _mm_sub_epi16(level, _mm_cmpgt_epi16(w, load(last_b)));
  const __m128i is_red = _mm_cmpeq_epi16(level, _mm_set1_epi16(2));
  const __m128i is_nominal = _mm_cmpeq_epi16(level, _mm_setzero_si128());
  const auto bits =
      static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(is_red, is_nominal)));
  return {bits & 0xFF, bits >> 8};
#else
  std::array<std::uint8_t, 16> bytes{};
  std::memcpy(bytes.data(), record.sample.data() + kAt, 16 - kShift);
  std::uint32_t red = 0;
  std::uint32_t nominal = 0;
  for (std::size_t k = 0; k < 8; ++k) {
    const std::size_t lane = kFirstLane + k;
    const auto key = static_cast<std::int16_t>((bytes[2 * k] << 8 | bytes[2 * k + 1]) ^
                                               static_cast<std::uint16_t>(kLaneFlips[lane]));
    const int level = always[lane] + (key < first_a[lane]) + (key < first_b[lane]) +
                      (key > last_a[lane]) + (key > last_b[lane]);
    red |= static_cast<std::uint32_t>(level == 2) << k;
    nominal |= static_cast<std::uint32_t>(level == 0) << k;
  }
  return {red, nominal};
#endif
}

template <int Ch>
std::uint32_t OtherRaw(const TelemetryRecord& record) {
  constexpr auto kAt = static_cast<std::size_t>(Channel(Ch).position - kFirstSamplePosition);
  const auto& s = record.sample;
  if constexpr (Channel(Ch).source == ChannelSource::kByte) {
    return s[kAt];
  } else {
    return static_cast<std::uint32_t>(s[kAt]) << 24 | static_cast<std::uint32_t>(s[kAt + 1]) << 16 |
           static_cast<std::uint32_t>(s[kAt + 2]) << 8 | s[kAt + 3];
  }
}

}  // namespace

Limits::RecordBands Limits::JudgeRecord(const TelemetryRecord& record) const {
  std::uint32_t red = 0;
  std::uint32_t outside = 0;
  [&]<int... v>(std::integer_sequence<int, v...>) {
    (
        [&] {
          const auto [red_lanes, nominal_lanes] = JudgeWords<v>(
              record, words_.first_a, words_.first_b, words_.last_a, words_.last_b, words_.always);
          constexpr int kShift = kFirstLaneChannels[v];
          red |= red_lanes << kShift;
          outside |= (~nominal_lanes & 0xFF) << kShift;
        }(),
        ...);
  }(std::make_integer_sequence<int, kWordVectors>());
  {
    std::array<std::int32_t, kOtherLanes> keys{};
    [&]<std::size_t... i>(std::index_sequence<i...>) {
      ((keys[i] = static_cast<std::int32_t>(OtherRaw<kOtherSampleChannels[i]>(record) ^
                                            0x80000000u)),
       ...);
    }(std::make_index_sequence<kOtherRawChannels>());
    std::uint32_t red_lanes = 0;
    std::uint32_t outside_lanes = 0;
#if defined(__SSE2__) || defined(_M_X64)
    for (std::size_t half = 0; half < kOtherLanes; half += 4) {
      const auto load = [&](const std::array<std::int32_t, kOtherLanes>& lanes) {
        return _mm_load_si128(reinterpret_cast<const __m128i*>(lanes.data() + half));
      };
      // Straight into a register: stored and loaded again, they would wait for the stores.
      const __m128i key = _mm_set_epi32(keys[half + 3], keys[half + 2], keys[half + 1], keys[half]);
      __m128i level = load(others_.always);
      level = _mm_sub_epi32(level, _mm_cmplt_epi32(key, load(others_.first_a)));
      level = _mm_sub_epi32(level, _mm_cmplt_epi32(key, load(others_.first_b)));
      level = _mm_sub_epi32(level, _mm_cmpgt_epi32(key, load(others_.last_a)));
      level = _mm_sub_epi32(level, _mm_cmpgt_epi32(key, load(others_.last_b)));
      const auto mask = [](__m128i m) {
        return static_cast<std::uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(m)));
      };
      red_lanes |= mask(_mm_cmpeq_epi32(level, _mm_set1_epi32(2))) << half;
      outside_lanes |= (~mask(_mm_cmpeq_epi32(level, _mm_setzero_si128())) & 0xF) << half;
    }
#else
    for (std::size_t i = 0; i < kOtherLanes; ++i) {
      const int level = others_.always[i] + (keys[i] < others_.first_a[i]) +
                        (keys[i] < others_.first_b[i]) + (keys[i] > others_.last_a[i]) +
                        (keys[i] > others_.last_b[i]);
      red_lanes |= static_cast<std::uint32_t>(level == 2) << i;
      outside_lanes |= static_cast<std::uint32_t>(level != 0) << i;
    }
#endif
    // Lanes 0 to 3 hold channels 0 to 3, lanes 4 to 6 channels 19 to 21.
    static_assert(kOtherSampleChannels == std::array<int, kOtherRawChannels>{0, 1, 2, 3, 19, 20, 21});
    const auto channels = [](std::uint32_t lanes) { return (lanes & 0xF) | (lanes & 0x70) << 15; };
    red |= channels(red_lanes);
    outside |= channels(outside_lanes);
  }
  // The heading by value.
  const auto by_value = [&](int ch, double value) {
    const LimitLevel judged = Level(ch, value);
    if (judged == LimitLevel::kRed) red |= 1u << ch;
    if (judged != LimitLevel::kNominal) outside |= 1u << ch;
  };
  if (judge_magnetic_field_) {
    const auto square = [&](int ch) {
      const auto at = static_cast<std::size_t>(Channel(ch).position - kFirstSamplePosition);
      const std::int64_t raw = static_cast<std::int16_t>(
          static_cast<std::uint16_t>(record.sample[at] << 8 | record.sample[at + 1]));
      return raw * raw;
    };
    const std::int64_t sum = square(channel::kMagnetometerX) + square(channel::kMagnetometerY) +
                             square(channel::kMagnetometerZ);
    const std::int64_t level = field_.always + (sum < field_.first_a) + (sum < field_.first_b) +
                               (sum > field_.last_a) + (sum > field_.last_b);
    red |= static_cast<std::uint32_t>(level == 2) << channel::kMagneticField;
    outside |= static_cast<std::uint32_t>(level != 0) << channel::kMagneticField;
  }
  if (judge_heading_) by_value(channel::kHeading, record.heading);
  return {outside & ~red, red};
}

void Limits::Set(int ch, const ChannelLimits& limits) {
  const auto i = static_cast<std::size_t>(ch);
  given_[i] = limits;
  Bounds b;
  if (limits.red_low) b.red_low = *limits.red_low;
  if (limits.red_high) b.red_high = *limits.red_high;
  b.yellow_low = limits.yellow_low.value_or(b.red_low);
  b.yellow_high = limits.yellow_high.value_or(b.red_high);
  bounds_[i] = b;
  if (ch < channel::kMagneticField) SetRawBounds(ch);
  if (ch == channel::kMagneticField) SetFieldBounds();
  judge_magnetic_field_ = Has(channel::kMagneticField);
  judge_heading_ = Has(channel::kHeading);
  limited_count_ = 0;
  for (int c = 0; c < kChannelCount; ++c) {
    if (Has(c)) limited_[static_cast<std::size_t>(limited_count_++)] = static_cast<std::uint8_t>(c);
  }
}

std::optional<double> Limits::Crossed(int ch, LimitJudgement judgement) const {
  const ChannelLimits& given = Of(ch);
  const bool low = judgement.side == LimitSide::kLow;
  switch (judgement.level) {
    case LimitLevel::kNominal:
      return std::nullopt;
    case LimitLevel::kYellow:
      return low ? given.yellow_low : given.yellow_high;
    case LimitLevel::kRed:
      return low ? given.red_low : given.red_high;
  }
  return std::nullopt;
}

std::string_view BandName(LimitJudgement judgement) {
  const bool low = judgement.side == LimitSide::kLow;
  switch (judgement.level) {
    case LimitLevel::kNominal:
      return "nominal";
    case LimitLevel::kYellow:
      return low ? "yellow low" : "yellow high";
    case LimitLevel::kRed:
      return low ? "red low" : "red high";
  }
  return "nominal";
}

std::string_view LimitKey(LimitJudgement judgement) {
  const bool low = judgement.side == LimitSide::kLow;
  switch (judgement.level) {
    case LimitLevel::kNominal:
      return "";
    case LimitLevel::kYellow:
      return low ? kKeys[1] : kKeys[2];
    case LimitLevel::kRed:
      return low ? kKeys[0] : kKeys[3];
  }
  return "";
}

LimitsFile ParseLimits(std::string_view text, const std::filesystem::path& file) {
  using Kind = LimitsProblem::Kind;
  LimitsFile result;
  if (const std::optional<StrayCharacter> stray = FindStrayCharacter(text)) {
    LimitsProblem problem;
    problem.kind = stray->control ? Kind::kStrayCharacter : Kind::kNotAscii;
    problem.file = file;
    problem.line = stray->place.line;
    problem.column = stray->place.column;
    problem.detail = CodePointText(stray->character);
    result.problem = std::move(problem);
    return result;
  }
  const auto refused_at = [&](Kind kind, TextPlace place) {
    LimitsProblem problem;
    problem.kind = kind;
    problem.file = file;
    problem.line = place.line;
    problem.column = place.column;
    result.problem = std::move(problem);
    return result;
  };
  // The parser recurses once per level, and so do its tables' destructors.
  if (const std::optional<TextPlace> deep = FindNestingBeyond(text, kMaxLimitsNesting)) {
    return refused_at(Kind::kNestedTooDeep, *deep);
  }
  if (const std::optional<TextPlace> header = FindHeaderWithoutName(text)) {
    return refused_at(Kind::kHeaderWithoutName, *header);
  }
  if (const std::optional<TextPlace> brace = FindBraceInArray(text)) {
    return refused_at(Kind::kBraceInArray, *brace);
  }
  toml::table root;
  try {
    root = toml::parse(text, file.string());
  } catch (const toml::parse_error& error) {
    LimitsProblem problem = ProblemAt(Kind::kSyntax, file, error.source());
    problem.detail = std::string(error.description());
    result.problem = std::move(problem);
    return result;
  }

  FirstProblem first;
  for (const auto& [name, node] : root) {
    const std::string channel_name(name.str());
    const int ch = ChannelNamed(channel_name);
    if (ch < 0) {
      LimitsProblem problem = ProblemAt(Kind::kUnknownChannel, file, name.source());
      problem.channel = channel_name;
      first.Offer(std::move(problem));
      continue;
    }
    const toml::table* table = node.as_table();
    if (table == nullptr) {
      LimitsProblem problem = ProblemAt(Kind::kNotATable, file, name.source());
      problem.channel = channel_name;
      first.Offer(std::move(problem));
      continue;
    }
    ChannelLimits limits;
    // Where each limit was given, for a message about its order.
    std::array<toml::source_region, kKeys.size()> places;
    bool usable = true;
    for (const auto& [key, value] : *table) {
      const std::string key_name(key.str());
      std::size_t k = 0;
      while (k < kKeys.size() && kKeys[k] != key_name) ++k;
      if (k == kKeys.size()) {
        LimitsProblem problem = ProblemAt(Kind::kUnknownKey, file, key.source());
        problem.channel = channel_name;
        problem.key = key_name;
        first.Offer(std::move(problem));
        usable = false;
        continue;
      }
      const std::optional<double> number = value.value<double>();
      // An integer beyond 2^53 has no double of its own: the parser gives none rather than
      // round it.
      if (value.is_integer() && !number) {
        LimitsProblem problem = ProblemAt(Kind::kInexactInteger, file, value.source());
        problem.channel = channel_name;
        problem.key = key_name;
        problem.detail = std::to_string(value.as_integer()->get());
        first.Offer(std::move(problem));
        usable = false;
        continue;
      }
      // Integers are numbers too; booleans, texts and dates are not.
      if (!(value.is_floating_point() || value.is_integer()) || !number ||
          !std::isfinite(*number)) {
        LimitsProblem problem = ProblemAt(Kind::kNotANumber, file, value.source());
        problem.channel = channel_name;
        problem.key = key_name;
        first.Offer(std::move(problem));
        usable = false;
        continue;
      }
      limits.At(k) = number;
      places[k] = value.source();
    }
    if (!usable) continue;
    // Every pair given, in the order written: the two bands of one side may be empty, the
    // nominal band between the sides may not.
    for (std::size_t a = 0; a < kKeys.size(); ++a) {
      for (std::size_t b = a + 1; b < kKeys.size(); ++b) {
        const std::optional<double> low = limits.At(a);
        const std::optional<double> high = limits.At(b);
        if (!low || !high) continue;
        const bool same_side = (a == 0 && b == 1) || (a == 2 && b == 3);
        if (same_side ? *low <= *high : *low < *high) continue;
        // At the one of the two written later: the pair is wrong from there on.
        const auto place = [&](std::size_t k) {
          return std::pair(places[k].begin.line, places[k].begin.column);
        };
        LimitsProblem problem = ProblemAt(Kind::kOrder, file, places[place(a) < place(b) ? b : a]);
        problem.channel = channel_name;
        problem.key = std::string(kKeys[a]);
        problem.value = *low;
        problem.other_key = std::string(kKeys[b]);
        problem.other_value = *high;
        first.Offer(std::move(problem));
        usable = false;
      }
    }
    if (usable) result.limits.Set(ch, limits);
  }
  result.problem = first.Take();
  if (result.problem) result.limits = Limits();
  return result;
}

LimitsFile ReadLimitsFile(const std::filesystem::path& file) {
  LimitsFile result;
  LimitsProblem& problem = result.problem.emplace();
  problem.kind = LimitsProblem::Kind::kCannotRead;
  problem.file = file;
  std::error_code status_error;
  const std::filesystem::file_status status = std::filesystem::status(file, status_error);
  if (status.type() == std::filesystem::file_type::not_found) {
    problem.detail = "no such file";
    return result;
  }
  if (status.type() == std::filesystem::file_type::directory) {
    problem.detail = "it is a folder";
    return result;
  }
  // A FIFO or a device is refused unopened by the source: opening a FIFO waits for a writer.
  FileSource source(file);
  if (!source.IsOpen()) {
    problem.detail = source.OpenError().message();
    return result;
  }
  std::error_code size_error;
  const std::uintmax_t size = std::filesystem::file_size(file, size_error);
  if (!size_error && size > kMaxLimitsFileSize) {
    problem.kind = LimitsProblem::Kind::kTooLarge;
    problem.size = size;
    return result;
  }
  // It may grow while it is read.
  std::string text;
  while (source.Fill()) {
    text.append(reinterpret_cast<const char*>(source.Cursor()),
                static_cast<std::size_t>(source.BlockEnd() - source.Cursor()));
    source.Consume(source.BlockEnd());
    if (text.size() > kMaxLimitsFileSize) {
      problem.kind = LimitsProblem::Kind::kTooLarge;
      problem.size = text.size();
      return result;
    }
  }
  if (source.Error()) {
    problem.detail = source.Error().message();
    return result;
  }
  return ParseLimits(text, file);
}

bool LimitTally::Add(const Limits& limits, const TelemetryRecord& record, std::int64_t n) {
  const Limits::RecordBands bands = limits.JudgeRecord(record);
  // Most records lie within every limit: the work goes to the channels outside.
  for (std::uint32_t outside = bands.yellow | bands.red; outside != 0; outside &= outside - 1) {
    const int ch = std::countr_zero(outside);
    Channel& c = channels_[static_cast<std::size_t>(ch)];
    if ((bands.red >> ch & 1) != 0) {
      ++c.red;
    } else {
      ++c.yellow;
    }
    if (c.first_record == 0) {
      c.first_record = n;
      c.first_time = record.time;
    }
  }
  return bands.red != 0;
}

bool LimitTally::AnyOutside() const {
  for (const Channel& c : channels_) {
    if (c.Outside() > 0) return true;
  }
  return false;
}

}  // namespace oribi2
