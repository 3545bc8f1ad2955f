// SPDX-License-Identifier: GPL-3.0-or-later
#include "share/sids_form.h"

#include <gtest/gtest.h>

#include <string>

namespace oribi2 {
namespace {

TEST(SidsFormTest, CarriesEveryFieldOfTheConvention) {
  // Call sign, latitude, longitude and NORAD ID.
  StationSettings station{"DL1ABC-5", 52.52, 13.405, 99999};
  // 2026-12-13T14:31:07.412Z
  const SharedFrame frame{1797172267412, {0x86, 0xA2, 0x40, 0x0A, 0xFF, 0x00}};
  // The form puts the time in ISO form with milliseconds and ':' escaped as %3A, the frame as
  // uppercase hex, and the longitude before the latitude, each with three decimals and a
  // hemisphere letter.
  EXPECT_EQ(SidsForm(station, frame),
            "noradID=99999&source=DL1ABC-5&timestamp=2026-12-13T14%3A31%3A07.412Z"
            "&frame=86A2400AFF00&locator=longLat&longitude=13.405E&latitude=52.520N");
}

TEST(SidsFormTest, EscapesWhatAFormCannotHoldAsItIs) {
  EXPECT_EQ(FormEscaped("DL1ABC/P"), "DL1ABC%2FP");
  // Letters, digits and '-', '_', '.', '~' stay as they are. Any other byte becomes %XX in
  // uppercase, with space as %20 rather than '+'.
  EXPECT_EQ(FormEscaped("a b&c=d+e~f_g.h-i"), "a%20b%26c%3Dd%2Be~f_g.h-i");
  // The two UTF-8 bytes of one character are escaped one by one.
  EXPECT_EQ(FormEscaped("\xC3\xBC"), "%C3%BC");
}

struct CoordinateCase {
  const char* name;
  double degrees;
  const char* text;
};

class CoordinateTextTest : public ::testing::TestWithParam<CoordinateCase> {};

TEST_P(CoordinateTextTest, HasThreeDecimalsAndItsHemisphere) {
  EXPECT_EQ(CoordinateText(GetParam().degrees, 'N', 'S'), GetParam().text);
}

// Rounding to three decimals comes before the hemisphere is chosen: -0.0004 rounds to zero and
// reads N, while -0.0006 rounds to 0.001 and reads S.
INSTANTIATE_TEST_SUITE_P(
    Sids, CoordinateTextTest,
    ::testing::Values(CoordinateCase{"North", 52.52, "52.520N"},
                      CoordinateCase{"South", -33.8688, "33.869S"},
                      CoordinateCase{"RoundsUpToTheNextDegree", 9.9996, "10.000N"},
                      CoordinateCase{"TinySouthReadsAsZeroNorth", -0.0004, "0.000N"},
                      CoordinateCase{"JustSouthOfZero", -0.0006, "0.001S"},
                      CoordinateCase{"Pole", -90, "90.000S"}),
    [](const auto& info) { return std::string(info.param.name); });

struct SettingCase {
  const char* name;
  const char* text;
  // Whether the text is expected to parse.
  bool sound;
};

class PositionTest : public ::testing::TestWithParam<SettingCase> {};

TEST_P(PositionTest, IsTakenOnlyWhenSound) {
  double lat = 0;
  double lon = 0;
  // ParsePosition returns an empty string on success and a problem text otherwise.
  EXPECT_EQ(ParsePosition(GetParam().text, lat, lon).empty(), GetParam().sound);
}

// Only "latitude,longitude" with no spaces and no '+' is taken. The limits are ±90 and ±180
// inclusive, and nan is refused.
INSTANTIATE_TEST_SUITE_P(
    Sids, PositionTest,
    ::testing::Values(SettingCase{"Plain", "52.52,13.405", true},
                      SettingCase{"SouthWest", "-33.5,-70.25", true},
                      SettingCase{"Whole", "0,180", true},
                      SettingCase{"OneNumber", "52.52", false},
                      SettingCase{"Spaces", "52.52, 13.405", false},
                      SettingCase{"LatitudeBeyondThePole", "90.5,0", false},
                      SettingCase{"LongitudeBeyond180", "0,180.1", false},
                      SettingCase{"PlusSign", "+52,13", false},
                      SettingCase{"DecimalComma", "52,5,13", false},
                      SettingCase{"NotANumber", "nan,1", false},
                      SettingCase{"Empty", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SidsSettingsTest, PositionKeepsItsNumbers) {
  double lat = 0;
  double lon = 0;
  // On success the parsed numbers land in lat and lon unchanged.
  ASSERT_EQ(ParsePosition("-33.5,-70.25", lat, lon), "");
  EXPECT_EQ(lat, -33.5);
  EXPECT_EQ(lon, -70.25);
}

TEST(SidsSettingsTest, CallSignsAndCatalogueNumbers) {
  EXPECT_EQ(CallSignProblem("DL1ABC-5"), "");
  EXPECT_EQ(CallSignProblem("VK2/G4ABC"), "");
  EXPECT_NE(CallSignProblem(""), "");
  EXPECT_NE(CallSignProblem("DL1 ABC"), "");
  // A call sign of 21 characters is refused, as are an empty one and one with a space.
  EXPECT_NE(CallSignProblem("ABCDEFGHIJKLMNOPQRSTU"), "");
  std::int64_t id = 0;
  EXPECT_EQ(ParseNoradId("99999", id), "");
  EXPECT_EQ(id, 99999);
  // The catalogue number must be a whole number of at least 1, written in plain digits.
  EXPECT_NE(ParseNoradId("0", id), "");
  EXPECT_NE(ParseNoradId("12a", id), "");
  EXPECT_NE(ParseNoradId("-4", id), "");
  EXPECT_EQ(ServerUrlProblem("https://db.satnogs.org/api/telemetry/"), "");
  EXPECT_NE(ServerUrlProblem("ftp://example.org/"), "");
  EXPECT_NE(ServerUrlProblem("https://"), "");
  // A server URL needs http or https, a host, and no spaces.
  EXPECT_NE(ServerUrlProblem("http://a b/"), "");
}

// The window names its fields as the user reads them; the batch tool names its options.
TEST(SidsSettingsTest, ProblemsNameTheFieldTheyAreAbout) {
  double lat = 0;
  double lon = 0;
  std::int64_t id = 0;
  // The optional last argument names the field, and the message starts with that name.
  EXPECT_EQ(CallSignProblem("DL1 ABC", "Call sign"),
            "Call sign takes letters, digits, '-' and '/' only");
  EXPECT_EQ(ParsePosition("52.5,181", lat, lon, "Position"),
            "Position: the longitude lies within -180 to 180");
  EXPECT_EQ(ParseNoradId("ISS", id, "NORAD ID"),
            "NORAD ID needs the satellite's catalogue number (a whole number from 1)");
  // A repeated URL is named in the problem; a list without repeats and without a field name gives
  // no problem.
  EXPECT_EQ(ServerListProblem({"http://a/", "https://b/", "http://a/"}, "Server"),
            "Server http://a/ is given twice");
  EXPECT_EQ(ServerListProblem({"http://a/", "b"}, "Server"),
            "Server needs an http:// or https:// URL");
  EXPECT_EQ(ServerListProblem({"http://a/", "https://b/"}), "");
}

}  // namespace
}  // namespace oribi2
