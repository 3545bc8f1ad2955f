// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/pseudo_terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

namespace oribi2::testing {

PseudoTerminal::PseudoTerminal(const std::filesystem::path& link) {
  // O_NOCTTY keeps it from becoming the test's controlling terminal; grantpt and unlockpt must run
  // before the slave can be opened.
  master_ = posix_openpt(O_RDWR | O_NOCTTY);
  EXPECT_GE(master_, 0);
  grantpt(master_);
  unlockpt(master_);
  // create_symlink fails if the link exists, so a stale link is removed first.
  std::filesystem::remove(link);
  std::filesystem::create_symlink(ptsname(master_), link);
}

PseudoTerminal::~PseudoTerminal() { Close(); }

void PseudoTerminal::Send(const Bytes& bytes) {
  EXPECT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

void PseudoTerminal::Close() {
  if (master_ >= 0) close(master_);
  master_ = -1;
}

}  // namespace oribi2::testing
