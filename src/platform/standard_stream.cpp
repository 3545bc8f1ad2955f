// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/standard_stream.h"

#include <cerrno>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After windows.h, which it needs.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace oribi2 {
namespace {

// 65536 bytes are gathered before each write.
constexpr std::size_t kBufferSize = 1 << 16;

#ifdef _WIN32
// How many of `size` bytes end with a whole UTF-8 character: a character cut at the end of a
// block waits for its other bytes.
std::size_t WholeCharacters(const char* data, std::size_t size) {
  // Steps back over continuation bytes to the last lead byte. If a block ends E2 82, back 1 is 82,
  // back 2 finds E2 with length 3, and 2 < 3, so size − 2 is returned and those two bytes wait.
  for (std::size_t back = 1; back <= 4 && back <= size; ++back) {
    const auto c = static_cast<unsigned char>(data[size - back]);
    if ((c & 0xC0) == 0x80) continue;
    // A byte below 0xC0 that is not a continuation byte is ASCII, a whole character on its own.
    const std::size_t length = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    return back >= length ? size : size - back;
  }
  // Empty input, or four trailing continuation bytes with no lead, is passed on whole.
  return size;
}

std::string Utf8(const wchar_t* text) {
  // With length −1 the count includes the closing null, so 1 means an empty text; `pop_back` drops
  // that null.
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  out.pop_back();
  return out;
}
#endif

}  // namespace

// Binary mode keeps the library from turning `\n` into `\r\n`. Whether the stream is a console is
// decided once, here.
StandardStreamBuffer::StandardStreamBuffer(int fd, void (*on_broken_pipe)())
    : fd_(fd), on_broken_pipe_(on_broken_pipe), buffer_(kBufferSize) {
#ifdef _WIN32
  _setmode(fd_, _O_BINARY);
  DWORD mode = 0;
  console_ = GetConsoleMode(reinterpret_cast<HANDLE>(_get_osfhandle(fd_)), &mode) != 0;
#endif
  // The put area is the whole buffer, so `overflow` runs only when it is full.
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

StandardStreamBuffer::~StandardStreamBuffer() { Flush(); }

StandardStreamBuffer::int_type StandardStreamBuffer::overflow(int_type c) {
  // The full buffer is written first, and `c` then goes into the emptied one. An eof `c` only
  // flushes.
  if (!Flush()) return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

int StandardStreamBuffer::sync() { return Flush() ? 0 : -1; }

bool StandardStreamBuffer::Flush() {
  const std::size_t size = static_cast<std::size_t>(pptr() - pbase());
  // The buffer is reset before writing, so bytes whose write fails are dropped rather than sent
  // again.
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return size == 0 || WriteOut(buffer_.data(), size);
}

bool StandardStreamBuffer::WriteOut(const char* data, std::size_t size) {
#ifdef _WIN32
  // Console output is turned from UTF-8 into UTF-16 for `WriteConsoleW`. `pending_` carries a cut
  // character over to the next flush.
  if (console_) {
    pending_.append(data, size);
    const std::size_t whole = WholeCharacters(pending_.data(), pending_.size());
    if (whole == 0) return true;
    const int chars = MultiByteToWideChar(CP_UTF8, 0, pending_.data(), static_cast<int>(whole),
                                          nullptr, 0);
    std::wstring text(static_cast<std::size_t>(chars), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, pending_.data(), static_cast<int>(whole), text.data(), chars);
    pending_.erase(0, whole);
    const HANDLE console = reinterpret_cast<HANDLE>(_get_osfhandle(fd_));
    for (std::size_t done = 0; done < text.size();) {
      DWORD written = 0;
      // The loop handles partial writes. A write of zero is taken as failure so the loop cannot
      // spin.
      if (!WriteConsoleW(console, text.data() + done, static_cast<DWORD>(text.size() - done),
                         &written, nullptr) ||
          written == 0) {
        return false;
      }
      done += written;
    }
    return true;
  }
#endif
  while (size > 0) {
    // errno is cleared first so that an older value is not read as this write's reason.
    errno = 0;
#ifdef _WIN32
    const int written = _write(fd_, data, static_cast<unsigned>(size));
#else
    const ssize_t written = ::write(fd_, data, size);
#endif
    if (written < 0 && errno == EINTR) continue;
    // A write of zero also ends the loop, which could otherwise run forever.
    if (written <= 0) {
#ifdef _WIN32
      const DWORD reason = GetLastError();
      // The library calls most of these EINVAL.
      const bool broken = reason == ERROR_BROKEN_PIPE || reason == ERROR_NO_DATA ||
                          reason == ERROR_PIPE_NOT_CONNECTED || errno == EPIPE;
#else
      const bool broken = errno == EPIPE;
#endif
      // Only a broken pipe calls back; any other failure just returns false.
      if (broken && on_broken_pipe_ != nullptr) on_broken_pipe_();
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// `open` takes the lowest free descriptor, and every lower one is already open, so `/dev/null`
// fills exactly the closed one. Later files then never land on 0–2.
bool HoldClosedStandardStreams() {
  bool input_closed = false;
#ifndef _WIN32
  for (int fd = 0; fd <= 2; ++fd) {
    // `F_GETFD` fails only on a descriptor that is not open.
    if (fcntl(fd, F_GETFD) != -1) continue;
    if (fd == 0) input_closed = true;
    if (open("/dev/null", O_RDONLY) == -1) break;
  }
#endif
  return input_closed;
}

void SetBinaryMode(std::FILE* in) {
#ifdef _WIN32
  // Binary mode stops the library from translating line ends in the input.
  _setmode(_fileno(in), _O_BINARY);
#else
  (void)in;
#endif
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
#ifdef _WIN32
  // The arguments as typed, not squeezed into the ANSI code page.
  (void)argc;
  (void)argv;
  int count = 0;
  // Index 0 is the program's name, so the loop starts at 1, as the `argv + 1` below does.
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> args;
  for (int i = 1; i < count; ++i) args.push_back(Utf8(wide[i]));
  LocalFree(wide);
  return args;
#else
  return std::vector<std::string>(argv + 1, argv + argc);
#endif
}

}  // namespace oribi2
