// SPDX-License-Identifier: GPL-3.0-or-later
// Standard input as the real program meets it: closed, or a terminal.
#include <gtest/gtest.h>

#include <string>

#include "support/child_process.h"
#include "support/test_support.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace oribi2 {
namespace {

using namespace std::chrono_literals;
using testing::Child;
using testing::Contains;
using testing::TempDir;

// Started with standard input closed (`<&-`), the tool has no log to read for '-'.
TEST(StandardInputTest, AClosedStandardInputIsAnError) {
  TempDir dir;
  Child tool({ORIBI2_BATCH_TOOL, "--no-tables", "-"}, dir / "out", dir / "err",
             Child::Input::kClosed);
  EXPECT_EQ(tool.Wait(), 1);
  EXPECT_EQ(testing::ReadFile(dir / "err"), "oribi2-batch: standard input ('-') is closed\n");
  EXPECT_EQ(testing::ReadFile(dir / "out"), "");
}

// A pseudo-terminal as standard input, typed at as a user would.
class Terminal {
 public:
  Terminal() {
    controller_ = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(controller_, 0);
    EXPECT_EQ(grantpt(controller_), 0);
    EXPECT_EQ(unlockpt(controller_), 0);
    device_ = open(ptsname(controller_), O_RDWR | O_NOCTTY);
    EXPECT_GE(device_, 0);
  }
  ~Terminal() {
    if (device_ >= 0) close(device_);
    if (controller_ >= 0) close(controller_);
  }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  int Device() const { return device_; }
  void Type(const std::string& keys) {
    ASSERT_EQ(write(controller_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

 private:
  int controller_ = -1;
  int device_ = -1;
};

// As for cat: after a complete line, one Ctrl+D ends the input.
TEST(StandardInputTest, OneEndOfFileFromATerminalEndsTheLog) {
  TempDir dir;
  Terminal terminal;
  Child tool({ORIBI2_BATCH_TOOL, "--no-tables", "-"}, dir / "out", dir / "err",
             Child::Input::kDescriptor, terminal.Device());
  terminal.Type("not a frame\n");
  // The line is read before the end comes, as a user types them.
  std::this_thread::sleep_for(200ms);
  terminal.Type("\x04");
  EXPECT_EQ(tool.Wait(10s), 0) << testing::ReadFile(dir / "err");
  EXPECT_TRUE(Contains(dir / "out", "-: 0 records appended, 1 frames read"))
      << testing::ReadFile(dir / "out");
}

}  // namespace
}  // namespace oribi2
