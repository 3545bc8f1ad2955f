#pragma once

#include <chrono>
#include <sstream>
#include <string>

namespace oribi2 {

using TimePoint = std::chrono::system_clock::time_point;

// The clock that stamps records and the form of their time text: the user's locale's short
// date, one space, the long time with seconds. Front ends give their own; tests fix the time.
class TimeSource {
 public:
  virtual ~TimeSource() = default;
  virtual TimePoint Now() = 0;
  virtual std::string Format(TimePoint time) = 0;
};

// The system clock, written in local time with the C++ library's user locale ("%x %X").
// Texts are cached per second: a batch stamps many records within one second.
class SystemTimeSource : public TimeSource {
 public:
  SystemTimeSource();
  TimePoint Now() override;
  std::string Format(TimePoint time) override;

 private:
  std::ostringstream out_;  // imbued with the user locale once: building a locale is slow
  std::chrono::sys_seconds cached_second_{};
  std::string cached_text_;
};

}  // namespace oribi2
