// SPDX-License-Identifier: GPL-3.0-or-later
#include "limits/limits.h"

#include <toml++/toml.h>

#include <cmath>
#include <utility>

#include "decoding/byte_source.h"
#include "decoding/channel_table.h"
#include "decoding/channel_values.h"
#include "decoding/file_error.h"
#include "limits/toml_nesting.h"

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

Limits::Limits() = default;

void Limits::Set(int ch, const ChannelLimits& limits) {
  const auto i = static_cast<std::size_t>(ch);
  given_[i] = limits;
  Bounds b;
  if (limits.red_low) b.red_low = *limits.red_low;
  if (limits.red_high) b.red_high = *limits.red_high;
  b.yellow_low = limits.yellow_low.value_or(b.red_low);
  b.yellow_high = limits.yellow_high.value_or(b.red_high);
  bounds_[i] = b;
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
  bool red = false;
  const auto count = [&](int ch, double value) {
    const LimitLevel level = limits.Level(ch, value);
    if (level == LimitLevel::kNominal) return;
    Channel& c = channels_[static_cast<std::size_t>(ch)];
    if (level == LimitLevel::kRed) {
      ++c.red;
      red = true;
    } else {
      ++c.yellow;
    }
    if (c.first_record == 0) {
      c.first_record = n;
      c.first_time = record.time;
    }
  };
  const std::span<const std::uint8_t> limited = limits.LimitedChannels();
  if (limited.size() == static_cast<std::size_t>(kChannelCount)) {
    // Every channel: all values at once, computed the faster way.
    const auto values = ChannelValues(record);
    for (int ch = 0; ch < kChannelCount; ++ch) count(ch, values[static_cast<std::size_t>(ch)]);
  } else {
    for (const std::uint8_t ch : limited) count(ch, ChannelValue(record, ch));
  }
  return red;
}

bool LimitTally::AnyOutside() const {
  for (const Channel& c : channels_) {
    if (c.Outside() > 0) return true;
  }
  return false;
}

}  // namespace oribi2
