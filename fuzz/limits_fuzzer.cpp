// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary text through the limits reader: the nesting scan, the TOML parser and the checks
// of channels, keys, numbers and order, and the words of any problem found. A text is either
// refused whole, with one printable line that places the problem, or gives limits in order.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "decoding/channel_table.h"
#include "exports/limits_text.h"
#include "limits/limits.h"
#include "limits/toml_nesting.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckProblem(const oribi2::LimitsFile& file) {
  const oribi2::LimitsProblem& problem = *file.problem;
  Check(file.limits.Empty());
  Check(problem.line >= 0 && problem.column >= 0 && (problem.line == 0) == (problem.column == 0));
  const std::string words = oribi2::LimitsProblemText(problem);
  Check(words.rfind("fuzz.toml", 0) == 0);
  Check(words.find_first_of("\r\n") == std::string::npos);
}

void CheckLimits(const oribi2::Limits& limits) {
  for (int ch = 0; ch < oribi2::kChannelCount; ++ch) {
    const oribi2::ChannelLimits& given = limits.Of(ch);
    // The order the reader promises: red_low <= yellow_low < yellow_high <= red_high.
    for (std::size_t a = 0; a < 4; ++a) {
      for (std::size_t b = a + 1; b < 4; ++b) {
        if (!given.At(a) || !given.At(b)) continue;
        const bool same_side = (a == 0 && b == 1) || (a == 2 && b == 3);
        Check(same_side ? *given.At(a) <= *given.At(b) : *given.At(a) < *given.At(b));
      }
    }
    // Each limit given lies in the band it closes.
    if (given.yellow_high) {
      Check(limits.Judge(ch, *given.yellow_high).level == oribi2::LimitLevel::kNominal);
    }
    if (given.red_high) {
      Check(limits.Judge(ch, *given.red_high).level != oribi2::LimitLevel::kRed);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const oribi2::LimitsFile file = oribi2::ParseLimits(text, "fuzz.toml");
  if (file.problem) {
    CheckProblem(file);
  } else {
    CheckLimits(file.limits);
  }
  // Nesting found too deep for a depth is too deep for every smaller one.
  if (oribi2::FindNestingBeyond(text, oribi2::kMaxLimitsNesting)) {
    Check(oribi2::FindNestingBeyond(text, 2).has_value());
    Check(!file.ok());
  }
  return 0;
}
