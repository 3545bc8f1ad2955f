#include "decoding/time_source.h"

#include <ctime>
#include <iomanip>
#include <locale>
#include <sstream>

namespace oribi2 {

SystemTimeSource::SystemTimeSource() {
  try {
    out_.imbue(std::locale(""));
  } catch (const std::runtime_error&) {
    // An unknown locale in the environment: the classic form still tells the time.
  }
}

TimePoint SystemTimeSource::Now() { return std::chrono::system_clock::now(); }

std::string SystemTimeSource::Format(TimePoint time) {
  const auto second = std::chrono::floor<std::chrono::seconds>(time);
  if (!cached_text_.empty() && second == cached_second_) return cached_text_;
  const std::time_t t = std::chrono::system_clock::to_time_t(second);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &t);
#else
  localtime_r(&t, &local);
#endif
  out_.str("");
  out_ << std::put_time(&local, "%x %X");
  cached_second_ = second;
  cached_text_ = out_.str();
  return cached_text_;
}

}  // namespace oribi2
