// SPDX-License-Identifier: GPL-3.0-or-later
#include <new>
#include <ostream>
#include <string>
#include <vector>

#include "cli/batch_tool.h"
#include "cli/standard_stream.h"
#include "exports/interrupt_cleanup.h"
#include "batch/log_decoder.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// A standard stream that was closed when the tool started would hand its number to the next
// file opened, and the summary would be written into a table. It is held by /dev/null opened
// for reading instead, so that writing to it fails and the status says so. Returns whether
// standard input was closed.
bool HoldClosedStandardStreams() {
  bool input_closed = false;
#ifndef _WIN32
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1) continue;
    if (fd == 0) input_closed = true;
    if (open("/dev/null", O_RDONLY) == -1) break;
  }
#endif
  return input_closed;
}

// The reader of standard output has gone: nothing more is worth doing or saying. Where SIGPIPE
// is at its default it came first and ended the program with the same status.
[[noreturn]] void OnBrokenPipe() { oribi2::EndWithCleanup(oribi2::kExitBrokenPipe); }

}  // namespace

int main(int argc, char** argv) {
  const bool input_closed = HoldClosedStandardStreams();
  oribi2::InstallInterruptCleanup();
  oribi2::StandardStreamBuffer out_buffer(1, OnBrokenPipe);
  oribi2::StandardStreamBuffer err_buffer(2, nullptr);
  std::ostream out(&out_buffer);
  std::ostream err(&err_buffer);
  err.setf(std::ios::unitbuf);
  // The runs and the outputs say themselves which file memory ran out for; this is the last
  // net, so that temporary files are removed on the way out and the status is a failed run's.
  try {
    return oribi2::RunBatchTool(oribi2::ProgramArguments(argc, argv), out, err, nullptr,
                                input_closed ? nullptr : stdin);
  } catch (const std::bad_alloc&) {
    err << "oribi2-batch: " << oribi2::kOutOfMemory << "\n";
    err.flush();
    return oribi2::kExitFailed;
  }
}
