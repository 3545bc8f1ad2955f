// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "decoding/telemetry_record.h"

namespace oribi2 {

// Milliseconds: a reception stamp is given in them, and 64 bits of them reach far past any
// date a record can carry, so no conversion on the way can overflow.
using TimePoint = std::chrono::sys_time<std::chrono::milliseconds>;

// The instants a record time can show: 1970-01-01 00:00:00 to 9999-12-31 23:59:59.999 UTC.
inline constexpr TimePoint kEarliestRecordTime{std::chrono::milliseconds(0)};
inline constexpr TimePoint kLatestRecordTime{std::chrono::milliseconds(253402300799999)};

// The clock that stamps records and the form of their time text. Front ends use
// SystemTimeSource; tests fix the time.
class TimeSource {
 public:
  virtual ~TimeSource() = default;
  virtual TimePoint Now() = 0;
  virtual std::string Format(TimePoint time) = 0;
  // A record's time text, the same whether a reception stamp or the clock gave the time.
  std::string Text(RecordTime time) {
    return Format(TimePoint(std::chrono::milliseconds(time.Millis())));
  }
};

// The record time text of both front ends: local time in the system's zone, written as the
// locale writes a date and a time ("%x %X": the short date, one space, the time with seconds).
// A time outside kEarliestRecordTime to kLatestRecordTime is written as the nearer end.
class RecordTimeFormatter {
 public:
  explicit RecordTimeFormatter(const std::locale& locale);
  std::string Format(TimePoint time);

  // A time of day written without the locale: one entry per field ('H', 'M' or 'S' with its
  // width) or a run of separator text (field 0).
  struct TimeField {
    char field;
    int width;
    std::string text;
    bool operator==(const TimeField&) const = default;
  };
  // The locale's "%X" as such fields when they write every time of day exactly as the locale
  // does; empty when it needs the locale (AM/PM, other digits, time zone).
  const std::vector<TimeField>& PlainTime() const { return plain_time_; }

 private:
  std::string Put(const std::tm& local, const char* format);
  std::int64_t OffsetAt(std::int64_t utc_seconds);
  void DerivePlainTime();

  std::ostringstream out_;  // imbued once: building a locale is slow
  std::vector<TimeField> plain_time_;
  // The zone's offset holds over [offset_from_, offset_until_).
  std::int64_t offset_from_ = 1;
  std::int64_t offset_until_ = 0;
  std::int64_t offset_ = 0;
  std::int64_t cached_day_ = INT64_MIN;
  std::string cached_date_;
  // A batch stamps many records within one second.
  std::int64_t cached_second_ = INT64_MIN;
  std::string cached_text_;
};

// The system clock with the record time text of the C++ user locale ("" locale; the classic
// locale when the environment names one that does not exist).
class SystemTimeSource : public TimeSource {
 public:
  SystemTimeSource();
  TimePoint Now() override;
  std::string Format(TimePoint time) override { return formatter_.Format(time); }

 private:
  RecordTimeFormatter formatter_;
};

// The C++ user locale, or the classic locale when the environment names an unknown one.
std::locale UserLocale();

}  // namespace oribi2
