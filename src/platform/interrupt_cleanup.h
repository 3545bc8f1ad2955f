// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>

#ifndef _WIN32
#include <signal.h>
#endif

namespace oribi2 {

// Makes SIGINT, SIGTERM, SIGHUP, SIGQUIT and SIGPIPE (on Windows SIGINT, SIGTERM and SIGBREAK)
// remove every temporary file registered below before the program ends as the signal would
// have ended it (status 128 + the signal's number in a shell). A signal that the program was
// started with set to be ignored stays ignored. Call once, early in main.
void InstallInterruptCleanup();

// Ends the program at once with `status`, after removing every temporary file registered
// below, as an interruption would.
[[noreturn]] void EndWithCleanup(int status);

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

// Holds the cleanup back while a temporary file is made and registered, so that no signal
// ends the program between the two: on this thread the signals wait until the object is
// gone, and a cleanup started on another thread waits for that too.
class InterruptionsHeld {
 public:
  InterruptionsHeld();
  ~InterruptionsHeld();
  InterruptionsHeld(const InterruptionsHeld&) = delete;
  InterruptionsHeld& operator=(const InterruptionsHeld&) = delete;

 private:
#ifndef _WIN32
  sigset_t old_mask_;
#endif
};

}  // namespace oribi2
