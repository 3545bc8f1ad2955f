// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>
#include <streambuf>
#include <string>
#include <vector>

namespace oribi2 {

// Standard output or error (descriptor 1 or 2) as the batch tool writes them: its bytes as they
// are, buffered (binary on Windows, where a console is given the UTF-8 text as characters). A
// write refused because the reader has gone (a broken pipe, where no SIGPIPE ends the program
// first: on Windows, or with SIGPIPE ignored) calls `on_broken_pipe`, which must not return.
class StandardStreamBuffer final : public std::streambuf {
 public:
  StandardStreamBuffer(int fd, void (*on_broken_pipe)());
  ~StandardStreamBuffer() override;
  StandardStreamBuffer(const StandardStreamBuffer&) = delete;
  StandardStreamBuffer& operator=(const StandardStreamBuffer&) = delete;

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  bool Flush();
  bool WriteOut(const char* data, std::size_t size);

  int fd_;
  void (*on_broken_pipe_)();
  std::vector<char> buffer_;
#ifdef _WIN32
  bool console_ = false;
  std::string pending_;  // a console's bytes of a character not yet complete
#endif
};

// A standard stream that was closed when the program started would hand its number to the next
// file opened, and what is written to it would land in that file. Each closed one is held by
// the null device opened for reading instead, so that writing to it fails (POSIX; nothing to
// do on Windows). Returns whether standard input was closed.
bool HoldClosedStandardStreams();

// Reads `in` byte for byte: in text mode Windows would make CR LF LF and end at a 0x1A byte.
void SetBinaryMode(std::FILE* in);

// The program's arguments (without its name) as UTF-8 on Windows, as bytes elsewhere.
std::vector<std::string> ProgramArguments(int argc, char** argv);

}  // namespace oribi2
