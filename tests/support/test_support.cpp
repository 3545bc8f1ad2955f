// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <random>
#include <sstream>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

namespace oribi2::testing {

std::string FixedTimeSource::Format(TimePoint time) {
  // Splitting at the day floor keeps the time of day non-negative even before 1970. A time 36930 s
  // past midnight gives 10:15:30.
  const auto day = std::chrono::floor<std::chrono::days>(time);
  const std::chrono::year_month_day ymd{day};
  const std::chrono::hh_mm_ss hms{std::chrono::floor<std::chrono::seconds>(time - day)};
  auto two = [](long v) {
    std::string text = std::to_string(v);
    // Only values below 10 are padded; the year is not passed through this, so years below 1000
    // come out shorter than four digits.
    if (v < 10) text.insert(text.begin(), '0');
    return text;
  };
  return std::to_string(static_cast<int>(ymd.year())) + "-" +
         two(static_cast<unsigned>(ymd.month())) + "-" + two(static_cast<unsigned>(ymd.day())) +
         " " + two(hms.hours().count()) + ":" + two(hms.minutes().count()) + ":" +
         two(static_cast<long>(hms.seconds().count()));
}

TempDir::TempDir() {
  std::random_device rd;
  path_ = std::filesystem::temp_directory_path() / ("oribi2-test-" + std::to_string(rd()));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  // Owner permissions are added back first, so remove_all can still enter a folder a test made
  // unreadable. Errors go to ec, so the destructor never throws.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

namespace {
// A null zone unsets TZ, and on Windows it sets TZ to empty. tzset makes the C library read TZ
// again.
void SetZone(const char* zone) {
#ifdef _WIN32
  _putenv_s("TZ", zone != nullptr ? zone : "");
  _tzset();
#else
  if (zone != nullptr) {
    setenv("TZ", zone, 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
#endif
}
}  // namespace

ZoneScope::ZoneScope(const char* zone) {
  const char* old = std::getenv("TZ");
  // The destructor needs to know whether TZ was absent, not only its value, so that it can unset
  // TZ rather than set it empty. The value is copied because setenv may invalidate the pointer
  // getenv returned.
  had_ = old != nullptr;
  if (had_) old_ = old;
  SetZone(zone);
}

ZoneScope::~ZoneScope() { SetZone(had_ ? old_.c_str() : nullptr); }

Pipe::Pipe() {
  int fds[2] = {-1, -1};
#ifdef _WIN32
  // On Windows the pipe is opened in binary mode with a 64 KiB buffer, so bytes pass unchanged.
  const bool made = _pipe(fds, 1 << 16, _O_BINARY) == 0;
  if (made) read_ = _fdopen(fds[0], "rb");
#else
  const bool made = pipe(fds) == 0;
  if (made) read_ = fdopen(fds[0], "rb");
#endif
  EXPECT_TRUE(made && read_ != nullptr);
  // If pipe creation fails, fds[1] is still -1, so the later WriteAllAndClose calls do nothing.
  write_fd_ = fds[1];
}

Pipe::~Pipe() {
  if (read_ != nullptr) std::fclose(read_);
  // Closes the write end, if it is still open, without writing anything.
  WriteAllAndClose("");
}

void Pipe::WriteAllAndClose(const std::string& bytes) {
  if (write_fd_ < 0) return;
  for (std::size_t done = 0; done < bytes.size();) {
#ifdef _WIN32
    const int n = _write(write_fd_, bytes.data() + done, static_cast<unsigned>(bytes.size() - done));
#else
    const auto n = write(write_fd_, bytes.data() + done, bytes.size() - done);
#endif
    // A failed write stops the loop, but the end is still closed below, so the reader always meets
    // the end.
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
#ifdef _WIN32
  _close(write_fd_);
#else
  close(write_fd_);
#endif
  write_fd_ = -1;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// An empty file gives no lines. For "a\r\nb\n" the result is "a" and "b", with a failure for "b";
// a final piece without any newline is kept but also fails.
std::vector<std::string> ReadCrLfLines(const std::filesystem::path& path) {
  const std::string text = ReadFile(path);
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const auto nl = text.find('\n', start);
    if (nl == std::string::npos) {
      ADD_FAILURE() << "last line of " << path << " has no CR LF";
      lines.push_back(text.substr(start));
      break;
    }
    EXPECT_TRUE(nl > start && text[nl - 1] == '\r') << "line without CR in " << path;
    // One character is removed only when it is a CR, so a bare LF line keeps all its content.
    lines.push_back(text.substr(start, nl - start - (nl > start && text[nl - 1] == '\r')));
    start = nl + 1;
  }
  return lines;
}

}  // namespace oribi2::testing
