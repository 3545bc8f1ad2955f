// SPDX-License-Identifier: GPL-3.0-or-later
#include "decoding/time_source.h"

#include <gtest/gtest.h>

#include <ctime>
#include <iomanip>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace oribi2 {
namespace {

using testing::ZoneScope;

std::string Two(int v) {
  std::string text = std::to_string(v);
  if (v < 10) text.insert(text.begin(), '0');
  return text;
}

// Time texts of locales that this machine may not have: the date day first, and the time on
// a 12-hour clock with a day period, or with an hour of one digit before ten.
class ClockPut : public std::time_put<char> {
 public:
  enum class Style { kTwelveHour, kShortHour };
  explicit ClockPut(Style style) : style_(style) {}

 protected:
  iter_type do_put(iter_type out, std::ios_base& str, char fill, const std::tm* t, char format,
                   char modifier) const override {
    std::string text;
    if (format == 'x') {
      text = Two(t->tm_mday) + "." + Two(t->tm_mon + 1) + "." + std::to_string(t->tm_year + 1900);
    } else if (format == 'X' && style_ == Style::kTwelveHour) {
      const int hour = t->tm_hour % 12 == 0 ? 12 : t->tm_hour % 12;
      text = Two(hour) + ":" + Two(t->tm_min) + ":" + Two(t->tm_sec) +
             (t->tm_hour < 12 ? " AM" : " PM");
    } else if (format == 'X') {
      text = std::to_string(t->tm_hour) + "." + Two(t->tm_min) + "." + Two(t->tm_sec);
    } else {
      return std::time_put<char>::do_put(out, str, fill, t, format, modifier);
    }
    for (const char c : text) *out++ = c;
    return out;
  }

 private:
  Style style_;
};

struct LocaleCase {
  std::string name;
  std::locale locale;
  std::string at_14_07_09;  // 2014-03-05 14:07:09 in UTC
  std::string at_09_08_07;  // 2014-03-05 09:08:07 in UTC
  bool plain;               // written without the locale
};

std::vector<LocaleCase> LocaleCases() {
  using Style = ClockPut::Style;
  const std::locale classic = std::locale::classic();
  return {
      {"Classic", classic, "03/05/14 14:07:09", "03/05/14 09:08:07", true},
      {"TwelveHour", std::locale(classic, new ClockPut(Style::kTwelveHour)),
       "05.03.2014 02:07:09 PM", "05.03.2014 09:08:07 AM", false},
      {"ShortHour", std::locale(classic, new ClockPut(Style::kShortHour)), "05.03.2014 14.07.09",
       "05.03.2014 9.08.07", true},
  };
}

TimePoint At(std::int64_t seconds) { return TimePoint(std::chrono::seconds(seconds)); }

// What the C++ library writes for the time, field by field, as the reference.
std::string Reference(const std::locale& locale, std::int64_t seconds) {
  const auto t = static_cast<std::time_t>(seconds);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &t);
#else
  localtime_r(&t, &local);
#endif
  std::ostringstream out;
  out.imbue(locale);
  out << std::put_time(&local, "%x %X");
  return out.str();
}

TEST(RecordTimeFormatterTest, WritesTheLocalesDateAndTime) {
  const ZoneScope utc("UTC0");
  for (const LocaleCase& c : LocaleCases()) {
    SCOPED_TRACE(c.name);
    RecordTimeFormatter formatter(c.locale);
    EXPECT_EQ(!formatter.PlainTime().empty(), c.plain);
    EXPECT_EQ(formatter.Format(At(1394028429)), c.at_14_07_09);
    EXPECT_EQ(formatter.Format(At(1394010487) + std::chrono::milliseconds(999)), c.at_09_08_07);
  }
}

// Every 7777 seconds over two years either side of 2024, around the start of 1970 and around
// the end of the library's range (9999; 2999 in Windows' C library), in a zone with summer
// time and in one west of Greenwich.
TEST(RecordTimeFormatterTest, AgreesWithTheLibraryOverManyTimes) {
#ifdef _WIN32
  constexpr std::int64_t kLibraryEnd = 32503680000 - 1;  // 2999-12-31 23:59:59 UTC
#else
  constexpr std::int64_t kLibraryEnd = 253402300799;  // 9999-12-31 23:59:59 UTC
#endif
  std::vector<std::int64_t> times;
  for (std::int64_t t = 1640995200; t < 1767225600; t += 7777) times.push_back(t);
  for (std::int64_t t = 0; t < 200000; t += 999) times.push_back(t);
  for (std::int64_t t = kLibraryEnd - 200000; t <= kLibraryEnd - 86400; t += 997) {
    times.push_back(t);
  }
  for (const char* zone : {"CET-1CEST,M3.5.0,M10.5.0/3", "EST5EDT,M3.2.0,M11.1.0"}) {
    const ZoneScope scope(zone);
    for (const LocaleCase& c : LocaleCases()) {
      SCOPED_TRACE(std::string(zone) + " " + c.name);
      RecordTimeFormatter formatter(c.locale);
      for (const std::int64_t t : times) {
        ASSERT_EQ(formatter.Format(At(t)), Reference(c.locale, t)) << t;
      }
    }
  }
}

TEST(RecordTimeFormatterTest, TimesBeyondTheRangeShowItsEnds) {
  const ZoneScope utc("UTC0");
  RecordTimeFormatter formatter{std::locale::classic()};
  EXPECT_EQ(formatter.Format(kEarliestRecordTime), "01/01/70 00:00:00");
  EXPECT_EQ(formatter.Format(kLatestRecordTime), "12/31/99 23:59:59");
  EXPECT_EQ(formatter.Format(TimePoint::min()), "01/01/70 00:00:00");
  EXPECT_EQ(formatter.Format(TimePoint::max()), "12/31/99 23:59:59");
  EXPECT_EQ(formatter.Format(At(-1)), "01/01/70 00:00:00");
}

}  // namespace
}  // namespace oribi2
