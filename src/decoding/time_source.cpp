// SPDX-License-Identifier: GPL-3.0-or-later
#include "decoding/time_source.h"

#include <algorithm>
#include <ctime>
#include <iomanip>
#include <stdexcept>

#include "platform/local_time.h"

namespace oribi2 {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
// Zone offsets are looked up for a quarter of an hour at once: no zone changes its offset
// twice within one.
constexpr std::int64_t kOffsetBlock = 900;

// Rounds toward negative infinity where `/` truncates: FloorDiv(-1, 86400) is -1, so the second
// before 1970 lands on day -1 at 23:59:59.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The calendar fields of `seconds` counted from 1970-01-01 00:00, without any zone.
std::tm CivilFields(std::int64_t seconds) {
  // Example: 90061 seconds gives day 1 and of_day 3661, so 1970-01-02 01:01:01; of_day stays
  // within 0 to 86399 even for negative input.
  const std::int64_t day = FloorDiv(seconds, kSecondsPerDay);
  const std::int64_t of_day = seconds - day * kSecondsPerDay;
  const std::chrono::sys_days days{std::chrono::days(day)};
  const std::chrono::year_month_day ymd{days};
  std::tm tm{};
  tm.tm_year = static_cast<int>(ymd.year()) - 1900;
  tm.tm_mon = static_cast<int>(static_cast<unsigned>(ymd.month())) - 1;
  tm.tm_mday = static_cast<int>(static_cast<unsigned>(ymd.day()));
  tm.tm_hour = static_cast<int>(of_day / 3600);
  tm.tm_min = static_cast<int>(of_day / 60 % 60);
  tm.tm_sec = static_cast<int>(of_day % 60);
  tm.tm_wday = static_cast<int>(std::chrono::weekday(days).c_encoding());
  const std::chrono::sys_days new_year{ymd.year() / 1 / 1};
  tm.tm_yday = static_cast<int>((days - new_year).count());
  return tm;
}

// Local time of `utc_seconds` in the system's zone; UTC where the system cannot tell.
std::tm LocalFields(std::int64_t utc_seconds) {
  const auto t = static_cast<std::time_t>(utc_seconds);
  std::tm tm{};
  // When LocalTimeFields reports failure the fields are UTC's, so the offset works out as 0.
  if (LocalTimeFields(t, tm)) return tm;
  return CivilFields(utc_seconds);
}

// Reads the fields as if they were UTC, undoing CivilFields; OffsetOf subtracts the true UTC, so
// local fields of 14:00 for 12:00 UTC give an offset of 7200.
std::int64_t SecondsOf(const std::tm& tm) {
  const std::chrono::year_month_day ymd{std::chrono::year(tm.tm_year + 1900),
                                        std::chrono::month(static_cast<unsigned>(tm.tm_mon + 1)),
                                        std::chrono::day(static_cast<unsigned>(tm.tm_mday))};
  const std::int64_t day = std::chrono::sys_days(ymd).time_since_epoch().count();
  return day * kSecondsPerDay + tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
}

std::int64_t OffsetOf(std::int64_t utc_seconds) {
  return SecondsOf(LocalFields(utc_seconds)) - utc_seconds;
}

// A width-2 field always writes two digits, a width-1 field drops the leading zero below 10: 7
// becomes "07" or "7".
void AppendTime(std::string& out, const std::vector<RecordTimeFormatter::TimeField>& fields,
                int hour, int minute, int second) {
  for (const auto& f : fields) {
    if (f.field == 0) {
      out += f.text;
      continue;
    }
    const int value = f.field == 'H' ? hour : f.field == 'M' ? minute : second;
    if (f.width == 2 || value >= 10) out += static_cast<char>('0' + value / 10);
    out += static_cast<char>('0' + value % 10);
  }
}

}  // namespace

std::locale UserLocale() {
  try {
    // Throws std::runtime_error when the environment names a locale the library does not know.
    return std::locale("");
  } catch (const std::runtime_error&) {
    return std::locale::classic();
  }
}

RecordTimeFormatter::RecordTimeFormatter(const std::locale& locale) {
  out_.imbue(locale);
  DerivePlainTime();
}

std::string RecordTimeFormatter::Put(const std::tm& local, const char* format) {
  // Emptying the buffer first makes the result only this call's output; the stream and its imbued
  // locale are reused.
  out_.str("");
  out_ << std::put_time(&local, format);
  return out_.str();
}

void RecordTimeFormatter::DerivePlainTime() {
  struct Probe {
    int h, m, s;
  };
  // The first probe's fields all differ, so each can be found; the others show which fields keep a
  // leading zero.
  constexpr Probe kProbes[] = {{13, 45, 56}, {0, 0, 0},   {1, 2, 3},   {9, 8, 7},
                               {10, 11, 12}, {12, 0, 30}, {23, 59, 59}};
  std::vector<std::string> expected;
  for (const Probe& p : kProbes) {
    std::tm tm = CivilFields(p.h * 3600 + p.m * 60 + p.s);
    expected.push_back(Put(tm, "%X"));
  }
  // The fields' places and the text between them, from the probe whose fields all differ.
  const std::string& first = expected.front();
  const auto h = first.find("13");
  // Each search starts past the field before, so a locale writing the fields in another order than
  // H, M, S finds none and keeps no plain form.
  const auto m = h == std::string::npos ? h : first.find("45", h + 2);
  const auto s = m == std::string::npos ? m : first.find("56", m + 2);
  if (s == std::string::npos) return;
  const std::string texts[] = {first.substr(0, h), first.substr(h + 2, m - h - 2),
                               first.substr(m + 2, s - m - 2), first.substr(s + 2)};
  for (const std::string& t : texts) {
    for (const char c : t) {
      const auto u = static_cast<unsigned char>(c);
      // Letters may be a zone name or a day period, digits a field the probes did not tell.
      if (u >= 0x80 || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
        return;
    }
  }
  // Bit 0 sets hours, bit 1 minutes, bit 2 seconds to width 1; the first combination reproducing
  // every probe is kept, and with none plain_time_ stays empty.
  for (int widths = 0; widths < 8; ++widths) {
    std::vector<TimeField> fields;
    auto text = [&](const std::string& t) {
      if (!t.empty()) fields.push_back({0, 0, t});
    };
    text(texts[0]);
    fields.push_back({'H', (widths & 1) != 0 ? 1 : 2, {}});
    text(texts[1]);
    fields.push_back({'M', (widths & 2) != 0 ? 1 : 2, {}});
    text(texts[2]);
    fields.push_back({'S', (widths & 4) != 0 ? 1 : 2, {}});
    text(texts[3]);
    bool all = true;
    for (std::size_t i = 0; i < std::size(kProbes) && all; ++i) {
      std::string written;
      AppendTime(written, fields, kProbes[i].h, kProbes[i].m, kProbes[i].s);
      all = written == expected[i];
    }
    if (all) {
      plain_time_ = std::move(fields);
      return;
    }
  }
}

std::int64_t RecordTimeFormatter::OffsetAt(std::int64_t utc_seconds) {
  // The initial range [1, 0) is empty, so the first call always looks the offset up.
  if (utc_seconds >= offset_from_ && utc_seconds < offset_until_) return offset_;
  const std::int64_t block = FloorDiv(utc_seconds, kOffsetBlock) * kOffsetBlock;
  const std::int64_t at_start = OffsetOf(block);
  // When the offset is the same at the block's first and last second, the whole block is cached,
  // e.g. 1000 caches 900 to 1799; otherwise only this second.
  if (at_start == OffsetOf(block + kOffsetBlock - 1)) {
    offset_from_ = block;
    offset_until_ = block + kOffsetBlock;
    offset_ = at_start;
  } else {
    offset_from_ = utc_seconds;
    offset_until_ = utc_seconds + 1;
    offset_ = OffsetOf(utc_seconds);
  }
  return offset_;
}

std::string RecordTimeFormatter::Format(TimePoint time) {
  const TimePoint shown = std::clamp(time, kEarliestRecordTime, kLatestRecordTime);
  const std::int64_t utc =
      std::chrono::floor<std::chrono::seconds>(shown).time_since_epoch().count();
  // Text for the second of the last call is returned unchanged, without any zone lookup.
  if (utc == cached_second_) return cached_text_;
  cached_second_ = utc;
  if (plain_time_.empty()) {
    // Without a plain form the locale writes date and time afresh for each new second.
    cached_text_ = Put(LocalFields(utc), "%x %X");
    return cached_text_;
  }
  const std::int64_t local = utc + OffsetAt(utc);
  const std::int64_t day = FloorDiv(local, kSecondsPerDay);
  const auto of_day = static_cast<int>(local - day * kSecondsPerDay);
  // The locale's date is rebuilt only when the local day changes; the time of day is written from
  // of_day, e.g. 3661 gives 1, 1 and 1.
  if (day != cached_day_) {
    cached_day_ = day;
    cached_date_ = Put(LocalFields(utc), "%x");
  }
  cached_text_ = cached_date_;
  cached_text_ += ' ';
  AppendTime(cached_text_, plain_time_, of_day / 3600, of_day / 60 % 60, of_day % 60);
  return cached_text_;
}

SystemTimeSource::SystemTimeSource() : formatter_(UserLocale()) {}

TimePoint SystemTimeSource::Now() {
  return std::chrono::floor<std::chrono::milliseconds>(std::chrono::system_clock::now());
}

}  // namespace oribi2
