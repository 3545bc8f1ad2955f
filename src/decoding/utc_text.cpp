// SPDX-License-Identifier: GPL-3.0-or-later
#include "decoding/utc_text.h"

#include <charconv>

namespace oribi2 {
namespace {

// C++ division truncates toward zero, so when there is a remainder and the signs differ the
// quotient is lowered by one; -1 / 146097 gives 0 truncated but -1 here.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

void AppendDigits(std::string& out, std::int64_t value, int width) {
  char text[24];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  const auto length = static_cast<int>(end - text);
  // Pads with leading zeros up to `width` but never cuts, so year 12345 keeps all five digits.
  if (length < width) out.append(static_cast<std::size_t>(width - length), '0');
  out.append(text, end);
}

}  // namespace

std::string UtcText(std::int64_t unix_millis, UtcForm form) {
  // Remainder first: day * 86'400'000 would leave the 64-bit range near its ends.
  const std::int64_t rest = unix_millis % 86'400'000;
  const std::int64_t of_day = rest < 0 ? rest + 86'400'000 : rest;
  // Floors the day so the time of day stays in 0 to 86'399'999; -1 ms gives day -1 at 86'399'999,
  // 23:59:59.999 on 1969-12-31.
  const std::int64_t day = unix_millis / 86'400'000 - (rest < 0 ? 1 : 0);
  // Days to the civil calendar, in 400-year eras starting in March.
  const std::int64_t z = day + 719468;
  const std::int64_t era = FloorDiv(z, 146097);
  const std::int64_t doe = z - era * 146097;
  // yoe is in 0 to 399; the divisions remove the leap days at 4-, 100- and 400-year steps.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
  // mp 0 is March and 11 is February; January and February belong to the next calendar year.
  const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);

  const bool compact = form == UtcForm::kCompact;
  const char* const date_mark = compact ? "" : "-";
  const char* const time_mark = compact ? "" : ":";
  std::string out;
  out.reserve(28);
  // Negative years are written as "-" and the padded magnitude, so -1 gives "-0001".
  if (y < 0) out.push_back('-');
  AppendDigits(out, y < 0 ? -y : y, 4);
  out += date_mark;
  AppendDigits(out, m, 2);
  out += date_mark;
  AppendDigits(out, d, 2);
  out.push_back(form == UtcForm::kReadable ? ' ' : 'T');
  AppendDigits(out, of_day / 3'600'000, 2);
  out += time_mark;
  AppendDigits(out, of_day / 60'000 % 60, 2);
  out += time_mark;
  AppendDigits(out, of_day / 1000 % 60, 2);
  if (!compact) {
    out.push_back('.');
    AppendDigits(out, of_day % 1000, 3);
  }
  out += form == UtcForm::kReadable ? " UTC" : "Z";
  return out;
}

}  // namespace oribi2
