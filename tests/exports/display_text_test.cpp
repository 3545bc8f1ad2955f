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

// Whatever the bytes of a name, what is printed is printable UTF-8 on one line.
TEST(EscapeControlsTest, EverythingButPrintableUtf8Escaped) {
  const struct {
    std::string name;
    std::string printed;
  } cases[] = {
      {"/logs/pass 1.kss", "/logs/pass 1.kss"},
      {"a\nb\rc\td", "a\\nb\\rc\\td"},
      {std::string("\x00\x1b\x7f", 3), "\\x00\\x1b\\x7f"},
      // Characters of more than one byte stay, a backslash stands for itself.
      {"Stra\xC3\x9F" "e\\x \xE2\x82\xAC \xF0\x9F\x9B\xB0", "Stra\xC3\x9F" "e\\x \xE2\x82\xAC \xF0\x9F\x9B\xB0"},
      // C1 controls: NEL and CSI.
      {"a\xC2\x85" "b\xC2\x9B" "1m", "a\\xc2\\x85b\\xc2\\x9b1m"},
      // Line and paragraph separators; a right-to-left override.
      {"a\xE2\x80\xA8" "b\xE2\x80\xA9" "c\xE2\x80\xAE", "a\\xe2\\x80\\xa8b\\xe2\\x80\\xa9c\\xe2\\x80\\xae"},
      // Bytes that are not UTF-8: a lone CSI, Latin-1, a sequence cut short, an overlong
      // slash, a surrogate, a value above U+10FFFF.
      {"\x9b" "2J", "\\x9b2J"},
      {"M\xFCnchen.kss", "M\\xfcnchen.kss"},
      {"a\xE2\x82", "a\\xe2\\x82"},
      {"\xC0\xAF", "\\xc0\\xaf"},
      {"\xED\xA0\x80", "\\xed\\xa0\\x80"},
      {"\xF4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EscapeControls(c.name), c.printed) << c.printed;
    // Only invalid bytes are escaped where names are written as UTF-8 text.
    const std::string valid = EscapeInvalidUtf8(c.name);
    EXPECT_EQ(EscapeControls(valid), EscapeControls(c.name)) << c.printed;
  }
  EXPECT_EQ(EscapeInvalidUtf8("a\nb\xC2\x85" "c\xFC"), "a\nb\xC2\x85" "c\\xfc");
}

}  // namespace
}  // namespace oribi2
