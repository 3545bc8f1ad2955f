// SPDX-License-Identifier: GPL-3.0-or-later
#include "exports/display_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace oribi2 {
namespace {

TEST(DisplayTextTest, ByDisplayClass) {
  struct Case {
    int channel;
    double value;
    char separator;
    std::string text;
  };
  const Case cases[] = {
      {30, 89.5, '.', "90"},  // ties to even
      {30, 90.5, '.', "90"},
      {30, 90.6, '.', "91"},
      {30, -0.5, '.', "0"},
      {5, 3.714, '.', "3.71"},
      {5, 3.714, ',', "3,71"},
      {17, -0.366108, ',', "-0,37"},
      {22, -12340, ',', "-12340"},
      {1, 4294967295.0, '.', "4294967295"},  // a full unsigned 32-bit counter
      {0, 256, ',', "256"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DisplayText(c.channel, c.value, c.separator), c.text)
        << "channel " << c.channel << " value " << c.value;
  }
}

TEST(FormatUptimeTest, DaysThenTwoDigitFields) {
  struct Case {
    std::int64_t seconds;
    std::string text;
  };
  const Case cases[] = {
      {93784, "1d 02:03:04"},   {0, "0d 00:00:00"},        {86399, "0d 23:59:59"},
      {86400, "1d 00:00:00"},   {2147484, "24d 20:31:24"}, {-1, "-1d 23:59:59"},
      {-86400, "-1d 00:00:00"}, {-86401, "-2d 23:59:59"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatUptime(c.seconds), c.text) << c.seconds;
}

TEST(UptimeTextTest, MillisecondsRoundedHalfToEven) {
  struct Case {
    double ms;
    std::string text;
  };
  const Case cases[] = {
      {93784000, "1d 02:03:04 since last reboot "},      {1500, "0d 00:00:02 since last reboot "},
      {2500, "0d 00:00:02 since last reboot "},          {2501, "0d 00:00:03 since last reboot "},
      {4294967295.0, "49d 17:02:47 since last reboot "},
  };
  for (const Case& c : cases) EXPECT_EQ(UptimeText(c.ms), c.text) << c.ms;
}

TEST(EscapeControlsTest, EveryControlCharacterEscaped) {
  EXPECT_EQ(EscapeControls("/logs/pass 1.kss"), "/logs/pass 1.kss");
  EXPECT_EQ(EscapeControls("a\nb\rc\td"), "a\\nb\\rc\\td");
  EXPECT_EQ(EscapeControls(std::string("\x00\x1b\x7f", 3)), "\\x00\\x1b\\x7f");
  // Bytes of UTF-8 characters are not control characters.
  EXPECT_EQ(EscapeControls("Stra\xC3\x9F"
                           "e\\x"),
            "Stra\xC3\x9F"
            "e\\x");
}

}  // namespace
}  // namespace oribi2
