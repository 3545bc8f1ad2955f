// SPDX-License-Identifier: GPL-3.0-or-later
#include <iostream>
#include <string>
#include <vector>

#include "cli/batch_tool.h"
#include "exports/interrupt_cleanup.h"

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
  const std::vector<std::string> args(argv + 1, argv + argc);
  return oribi2::RunBatchTool(args, std::cout, std::cerr);
}
