// SPDX-License-Identifier: GPL-3.0-or-later
#include "exports/number_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <locale>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace oribi2 {
namespace {

// This holds a value and the exact text expected for it.
struct TextCase {
  double value;
  const char* text;
};

TEST(FixedTextTest, RoundsThe15DigitFormHalfAwayFromZero) {
  const TextCase cases[] = {
      {0.015, "0.02"},
      {2.675, "2.68"},
      {-0.015, "-0.02"},
      {1.005, "1.01"},
      {0.005, "0.01"},
      {-0.005, "-0.01"},
      {0.004999, "0.00"},
      {0.995, "1.00"},
      {99.995, "100.00"},
      {-0.001, "0.00"},
      {-0.0, "0.00"},
      {0.0, "0.00"},
      {4.001977, "4.00"},
      {-0.366108, "-0.37"},
      {-37.290911, "-37.29"},
      {256, "256.00"},
      {86400000, "86400000.00"},
      {4294967295.0, "4294967295.00"},
      {123456789012.345, "123456789012.35"},
      {1000000000000.005, "1000000000000.01"},
      // Fifteen digits end at the tenths: the double's ...0.00586 is rounded away first.
      {10000000000000.005, "10000000000000.00"},
      {1e15, "1000000000000000.00"},
      {-1e15, "-1000000000000000.00"},
      {1e20, "100000000000000000000.00"},
      {1e-300, "0.00"},
      {-1e-300, "0.00"},
      {std::numeric_limits<double>::denorm_min(), "0.00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FixedText(c.value, '.'), c.text) << c.text;
  }
}

TEST(FixedTextTest, UsesTheGivenSeparatorAndAppends) {
  EXPECT_EQ(FixedText(1234.5678, ','), "1234,57");
  EXPECT_EQ(FixedText(-0.366108, ','), "-0,37");
  std::string out = "x;";
  // AppendFixedText adds nothing between calls, so "2,68" and "0.00" run together after "x;".
  AppendFixedText(out, 2.675, ',');
  AppendFixedText(out, 0.0, '.');
  EXPECT_EQ(out, "x;2,680.00");
}

// Written independently of the code under test: round the decimal digits of the 15-digit form
// as a string, the way it is done by hand.
std::string ReferenceFixed(double value, char separator) {
  char buf[64];
  // Scientific format with precision 14 gives 15 significant digits, in the form
  // d.dddddddddddddde±xx.
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
  const std::string s(buf, res.ptr);
  const bool negative = s[0] == '-';
  const std::size_t first = negative ? 1 : 0;
  const std::size_t e = s.find('e');
  // This joins the leading digit and the 14 digits after the point, dropping the sign and the
  // point.
  std::string digits = s.substr(first, 1) + s.substr(first + 2, e - first - 2);
  int exponent = 0;
  const char* exp_text = s.c_str() + e + 1;
  // std::from_chars does not accept a leading '+', so it is skipped first.
  if (*exp_text == '+') ++exp_text;
  std::from_chars(exp_text, s.c_str() + s.size(), exponent);
  // value = 0.<digits> x 10^(exponent + 1); lay the digits out around the point.
  std::string integer_part;
  std::string fraction;
  if (exponent >= 0) {
    // The digits are padded with zeros when the integer part needs more than 15 of them. For
    // example, 1e20 has exponent 20 and needs 21 digits.
    if (digits.size() < static_cast<std::size_t>(exponent + 1)) digits.resize(exponent + 1, '0');
    integer_part = digits.substr(0, static_cast<std::size_t>(exponent + 1));
    fraction = digits.substr(static_cast<std::size_t>(exponent + 1));
  } else {
    integer_part = "0";
    // A negative exponent puts zeros before the digits. For 0.015 the digits are 150000000000000
    // and the exponent is -2, so the fraction becomes "0150…" and cents becomes "001".
    fraction = std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  }
  // At least three fraction digits are kept so that fraction[2], the rounding digit, always
  // exists.
  fraction.resize(std::max<std::size_t>(fraction.size(), 3), '0');
  std::string cents = integer_part + fraction.substr(0, 2);
  // Halves round up in magnitude, carrying through trailing nines. For 99.995, cents "9999" turns
  // to "0000", and since i reaches 0 a leading 1 gives "10000", which becomes "100.00".
  if (fraction[2] >= '5') {
    std::size_t i = cents.size();
    while (i > 0 && cents[i - 1] == '9') cents[--i] = '0';
    if (i == 0) {
      cents.insert(cents.begin(), '1');
    } else {
      ++cents[i - 1];
    }
  }
  // Leading zeros are cut but at least three digits are kept, so one integer digit always stands
  // before the two decimals.
  const std::size_t lead = std::min(cents.find_first_not_of('0'), cents.size() - 3);
  cents.erase(0, lead);
  // The minus sign goes only on a figure that is not all zeros after rounding, so -0.001 gives
  // "0.00".
  const bool zero = cents.find_first_not_of('0') == std::string::npos;
  cents.insert(cents.size() - 2, 1, separator);
  if (negative && !zero) cents.insert(cents.begin(), '-');
  return cents;
}

TEST(FixedTextTest, ReferenceAgreesWithHandPickedFigures) {
  EXPECT_EQ(ReferenceFixed(2.675, '.'), "2.68");
  EXPECT_EQ(ReferenceFixed(-0.001, '.'), "0.00");
  EXPECT_EQ(ReferenceFixed(99.995, ','), "100,00");
  EXPECT_EQ(ReferenceFixed(1e20, '.'), "100000000000000000000.00");
  EXPECT_EQ(ReferenceFixed(0.004999, '.'), "0.00");
}

// Many values of all sizes, with halves of a hundredth and their neighbours, against the
// reference: the quick path must never differ from rounding the 15-digit form.
TEST(FixedTextTest, AgreesWithDecimalRoundingOverManyValues) {
  std::vector<double> values;
  // A fixed seed makes every run test the same values.
  std::mt19937_64 rng(20140305);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::uniform_int_distribution<int> decade(-6, 17);
  std::uniform_int_distribution<std::int64_t> odd_half(-100000000, 100000000);
  std::uniform_int_distribution<std::int64_t> big_half(0, 100000000000000);  // up to 1e12
  auto around = [&values](double v) {
    values.push_back(v);
    values.push_back(std::nextafter(v, INFINITY));
    values.push_back(std::nextafter(v, -INFINITY));
  };
  for (int i = 0; i < 60000; ++i) {
    const double v = unit(rng) * std::pow(10.0, decade(rng));
    values.push_back(i % 2 ? v : -v);
  }
  for (int i = 0; i < 30000; ++i) {
    // (2k+1)/200 is an odd number of half-hundredths, a tie at the third decimal such as 2.675.
    // Its two neighbouring doubles are added with it.
    around(static_cast<double>(2 * odd_half(rng) + 1) / 200);
    around(static_cast<double>(2 * big_half(rng) + 1) / 200);
  }
  // This covers every such tie from -100.005 to 100.005.
  for (std::int64_t k = -20001; k <= 20001; k += 2) around(static_cast<double>(k) / 200);
  // Off a half by up to 0.6 units of the 15th digit: on both sides of where the 15-digit form
  // stops being the half itself.
  std::uniform_real_distribution<double> units(-0.6, 0.6);
  for (int i = 0; i < 60000; ++i) {
    const double half = static_cast<double>(2 * (i % 2 ? odd_half(rng) : big_half(rng)) + 1) / 200;
    // This is one unit of the 15th significant digit of the half. For 2.675, floor(log10) is 0, so
    // the unit is 1e-14.
    const double unit = std::pow(10.0, std::floor(std::log10(std::fabs(half))) - 14);
    values.push_back(half + units(rng) * unit);
  }
  // The calibrations over their whole raw range.
  const double calibrations[][2] = {
      {9.779749, 0.010101},   {34.878716, 0.035843},   {695.416728, 0.543156}, {8.723841, 0.009124},
      {528.509296, 0.543119}, {4636.008505, 5.431053}, {5285.092963, 5.431194}};
  // Each calibration is offset minus raw times slope, taken for every third raw value.
  for (int raw = 0; raw <= 65535; raw += 3) {
    for (const auto& c : calibrations) values.push_back(c[0] - raw * c[1]);
  }
  for (int raw = -32768; raw <= 32767; raw += 7) {
    values.push_back(raw / 100.0);
    values.push_back(raw / 1000.0);
  }
  around(1e12);
  around(-1e12);
  around(999999999999.995);

  int failures = 0;
  for (double v : values) {
    std::string got;
    AppendFixedText(got, v, '.');
    const std::string want = ReferenceFixed(v, '.');
    // Only the first 20 mismatches are reported; the count still covers all of them.
    if (got != want && ++failures <= 20) {
      char shortest[32];
      const auto end = std::to_chars(shortest, shortest + sizeof shortest, v).ptr;
      ADD_FAILURE() << "value " << std::string(shortest, end) << ": got " << got << ", want "
                    << want;
    }
  }
  EXPECT_EQ(failures, 0) << "of " << values.size() << " values";
  // This guards against the value sets silently coming out small.
  EXPECT_GT(values.size(), 300000u);
}

TEST(GeneralNumberTextTest, FifteenDigitsNoExponentNoTrailingZeros) {
  const TextCase cases[] = {
      {50, "50"},
      {-0.366108, "-0.366108"},
      {0.1 + 0.2, "0.3"},
      {1e-7, "0.0000001"},
      {-1e-20, "-0.00000000000000000001"},
      {1e20, "100000000000000000000"},
      {123456789012345678.0, "123456789012346000"},
      {-0.0, "0"},
      {0.0, "0"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {90 - (std::atan(1.0) * 180) / 3.14159265242, "44.9999999832439"},
      {9.779749 - 4660 * 0.010101, "-37.290911"},
      {4294967295.0, "4294967295"},
      {0.99999999999999999, "1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GeneralNumberText(c.value, '.'), c.text) << c.text;
  }
  EXPECT_EQ(GeneralNumberText(1234.5, ','), "1234,5");
  const std::string tiny = GeneralNumberText(1e-300, '.');
  // 1e-300 is written out in full: "0.", then 299 zeros, then "1", which is 302 characters with
  // the first digit other than 0 at index 301.
  EXPECT_EQ(tiny.size(), 302u);
  EXPECT_EQ(tiny.find_first_not_of("0."), 301u);
}

TEST(IntegerTextTest, RoundsTiesToEven) {
  // Ties go to the even neighbour: 0.5 gives 0, 2.5 gives 2, and -0.5 gives "0" with no sign.
  const TextCase cases[] = {
      {89.5, "90"},         {90.5, "90"},
      {90.6, "91"},         {0.5, "0"},
      {1.5, "2"},           {2.5, "2"},
      {-0.5, "0"},          {-2.5, "-2"},
      {-12340, "-12340"},   {4294967295.0, "4294967295"},
      {44.999999983, "45"}, {-32768, "-32768"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IntegerText(c.value), c.text) << c.value;
  }
}

// A locale's decimal separator as its numpunct facets give it.
class Point : public std::numpunct<wchar_t> {
 public:
  explicit Point(wchar_t point) : point_(point) {}

 protected:
  // Only the decimal point is overridden, so the locale built with this facet differs from the
  // classic one only in its wide separator.
  wchar_t do_decimal_point() const override { return point_; }

 private:
  wchar_t point_;
};

TEST(DecimalSeparatorTest, OneByteOrTheDotInItsPlace) {
  const std::locale classic = std::locale::classic();
  // The locale takes ownership of the facet created with new.
  const LocaleSeparator comma = DecimalSeparatorOf(std::locale(classic, new Point(L',')));
  EXPECT_EQ(comma.separator, ',');
  EXPECT_FALSE(comma.replaced);
  // U+066B, the Arabic decimal separator, takes more than one byte (or none) in 8-bit text.
  const LocaleSeparator arabic = DecimalSeparatorOf(std::locale(classic, new Point(L'\u066B')));
  // A separator that does not fit in one byte falls back to '.', and replaced is set.
  EXPECT_EQ(arabic.separator, '.');
  EXPECT_TRUE(arabic.replaced);
  try {
    // The named locale's constructor throws runtime_error when that locale is missing, and then
    // this check is skipped.
    const LocaleSeparator pashto = DecimalSeparatorOf(std::locale("ps_AF.UTF-8"));
    EXPECT_EQ(pashto.separator, '.');
    EXPECT_TRUE(pashto.replaced);
  } catch (const std::runtime_error&) {
    // The locale is not installed here.
  }
}

}  // namespace
}  // namespace oribi2
