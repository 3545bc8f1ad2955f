// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

namespace oribi2 {

// SIGINT, SIGTERM, SIGHUP and SIGQUIT (on Windows SIGINT, SIGTERM and SIGBREAK) ask a session
// to end, for as long as the object lives; a waiting poll() returns at once (no restart). Once
// one has come, the session is ending, and any that comes again is ignored until the program
// has ended: a second Ctrl+C, or a signal sent to the whole group, does not cut the outputs
// short. A signal the program was started with set to be ignored stays ignored. One at a time.
class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Whether a stop signal came since the object was made.
  bool Asked() const;

 private:
  struct Saved;
  std::unique_ptr<Saved> saved_;
};

}  // namespace oribi2
