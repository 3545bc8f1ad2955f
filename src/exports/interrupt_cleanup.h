// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>

namespace oribi2 {

// Makes SIGINT and SIGTERM remove every temporary file registered below before the program
// ends as the signal would have ended it (status 130 or 143 in a shell). A signal that the
// program was started with set to be ignored stays ignored. Call once, early in main.
void InstallInterruptCleanup();

// A temporary file that an interruption removes, for as long as the object lives. A path too
// long for the fixed room the handler reads, or more files at once than it keeps, go
// unregistered: they are still removed by their writer, only not on an interruption.
class InterruptCleanup {
 public:
  explicit InterruptCleanup(const std::filesystem::path& temp);
  ~InterruptCleanup();
  InterruptCleanup(const InterruptCleanup&) = delete;
  InterruptCleanup& operator=(const InterruptCleanup&) = delete;

 private:
  int slot_ = -1;
};

}  // namespace oribi2
