// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/window/display_check.h"

#include <gtest/gtest.h>

#include <string>

namespace oribi2::ui {
namespace {

// One environment to check: a name for the test output, the three strings handed to
// NoDisplayProblem, and whether that environment must be refused.
struct DisplayCase {
  const char* name;
  DisplaySurroundings here;
  bool refused;
};
void PrintTo(const DisplayCase& c, std::ostream* out) { *out << c.name; }

class NoDisplayTest : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(NoDisplayTest, RefusesOnlyWhereNoWindowCanBeShown) {
  const std::string problem = NoDisplayProblem(GetParam().here);
#if defined(__unix__) && !defined(__APPLE__)
  EXPECT_EQ(!problem.empty(), GetParam().refused) << problem;
#else
  EXPECT_TRUE(problem.empty());
#endif
  if (!problem.empty()) {
    // rfind with start position 0 can only match at the very beginning, so this checks the
    // message's prefix; the message must also contain oribi2-batch.
    EXPECT_EQ(problem.rfind("oribi2-decoder: no display", 0), 0u) << problem;
    EXPECT_NE(problem.find("oribi2-batch"), std::string::npos) << problem;
  }
}

// Refusal follows the first field: "xcb" with only "wayland-0" set is refused, while "wayland;xcb"
// with ":0" starts because the list's second entry can, and "xcb:foo=1" still matches ":1" despite
// its options.
INSTANTIATE_TEST_SUITE_P(
    Surroundings, NoDisplayTest,
    ::testing::Values(DisplayCase{"SshSessionWithoutForwarding", {"", "", ""}, true},
                      DisplayCase{"XDesktop", {"", ":0", ""}, false},
                      DisplayCase{"WaylandDesktop", {"", "", "wayland-0"}, false},
                      DisplayCase{"OffscreenOfTheTests", {"offscreen", "", ""}, false},
                      DisplayCase{"MinimalPlatform", {"minimal", "", ""}, false},
                      DisplayCase{"XAskedWithoutDisplay", {"xcb", "", "wayland-0"}, true},
                      DisplayCase{"WaylandAskedWithoutDisplay", {"wayland", ":0", ""}, true},
                      DisplayCase{"FirstOfAListThatCanStart", {"wayland;xcb", ":0", ""}, false},
                      DisplayCase{"PlatformWithOptions", {"xcb:foo=1", ":1", ""}, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace oribi2::ui
