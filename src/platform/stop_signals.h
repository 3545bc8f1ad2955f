// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

namespace oribi2 {

// SIGINT and SIGTERM ask a loop to stop, for as long as the object lives; a signal the program
// was started with set to be ignored stays ignored. A waiting poll() returns at once (no
// restart). One at a time.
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
