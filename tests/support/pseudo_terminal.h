// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>

#include "support/frames.h"

namespace oribi2::testing {

// A pseudo-terminal pair stands for a serial TNC: the code under test opens the slave side
// through `link`, as through /dev/serial/by-id; closing the master is unplugging the TNC.
// POSIX only.
class PseudoTerminal {
 public:
  explicit PseudoTerminal(const std::filesystem::path& link);
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  void Send(const Bytes& bytes);
  void Close();

 private:
  int master_ = -1;
};

}  // namespace oribi2::testing
