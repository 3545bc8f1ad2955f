// SPDX-License-Identifier: GPL-3.0-or-later
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "cli/batch_tool.h"
#include "exports/interrupt_cleanup.h"
#include "run/log_decoder.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// A standard stream that was closed when the tool started would hand its number to the next
// file opened, and the summary would be written into a table. It is held by /dev/null opened
// for reading instead, so that writing to it fails and the status says so.
void HoldClosedStandardStreams() {
#ifndef _WIN32
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) == -1 && open("/dev/null", O_RDONLY) == -1) return;
  }
#endif
}

}  // namespace

int main(int argc, char** argv) {
  HoldClosedStandardStreams();
  oribi2::InstallInterruptCleanup();
  std::ios::sync_with_stdio(false);
  // The runs and the outputs say themselves which file memory ran out for; this is the last
  // net, so that temporary files are removed on the way out and the status is a failed run's.
  try {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return oribi2::RunBatchTool(args, std::cout, std::cerr);
  } catch (const std::bad_alloc&) {
    std::cerr << "oribi2-batch: " << oribi2::kOutOfMemory << "\n";
    return oribi2::kExitFailed;
  }
}
