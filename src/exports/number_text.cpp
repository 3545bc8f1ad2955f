// SPDX-License-Identifier: GPL-3.0-or-later
#include "exports/number_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <locale>
#include <stdexcept>

namespace oribi2 {
namespace {

constexpr int kSignificantDigits = 15;

// The value's decimal form with 15 significant digits: digits d0 d1 ... d14 meaning
// d0.d1...d14 x 10^exponent.
struct Decimal15 {
  bool negative = false;
  std::array<char, kSignificantDigits> digits{};
  int exponent = 0;
};

Decimal15 ToDecimal15(double value) {
  std::array<char, 40> buf{};
  const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value,
                                 std::chars_format::scientific, kSignificantDigits - 1);
  Decimal15 d;
  const char* p = buf.data();
  if (*p == '-') {
    d.negative = true;
    ++p;
  }
  d.digits[0] = *p++;
  ++p;  // '.'
  for (int i = 1; i < kSignificantDigits; ++i) d.digits[static_cast<std::size_t>(i)] = *p++;
  ++p;  // 'e'
  const bool exp_negative = *p == '-';
  ++p;
  int exponent = 0;
  std::from_chars(p, res.ptr, exponent);
  d.exponent = exp_negative ? -exponent : exponent;
  return d;
}

std::string NonFiniteText(double value) {
  if (std::isnan(value)) return "NaN";
  return value < 0 ? "-Infinity" : "Infinity";
}

constexpr std::uint64_t kPowersOfTen[] = {1,
                                          10,
                                          100,
                                          1000,
                                          10000,
                                          100000,
                                          1000000,
                                          10000000,
                                          100000000,
                                          1000000000,
                                          10000000000,
                                          100000000000,
                                          1000000000000,
                                          10000000000000,
                                          100000000000000,
                                          1000000000000000,
                                          10000000000000000,
                                          100000000000000000,
                                          1000000000000000000,
                                          10000000000000000000u};

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes cents / 100 with two decimals ending at `end`; returns where the text starts. This
// runs for every field of the telemetry table.
char* WriteCentsBackwards(char* end, std::uint64_t cents, bool negative, char separator) {
  char* p = end;
  const bool minus = negative && cents != 0;
  const char* pair = &kDigitPairs[(cents % 100) * 2];
  *--p = pair[1];
  *--p = pair[0];
  *--p = separator;
  cents /= 100;
  while (cents >= 100) {
    pair = &kDigitPairs[(cents % 100) * 2];
    *--p = pair[1];
    *--p = pair[0];
    cents /= 100;
  }
  if (cents >= 10) {
    pair = &kDigitPairs[cents * 2];
    *--p = pair[1];
    *--p = pair[0];
  } else {
    *--p = static_cast<char>('0' + cents);
  }
  if (minus) *--p = '-';
  return p;
}

// Below 10^12 the 15-digit form differs from the value by less than x * 1e-14 hundredths (x the
// magnitude in hundredths), so unless x lies that close to a half, rounding x itself gives the
// same result as rounding the 15-digit form. False when that cannot be told.
bool FastCents(double value, std::uint64_t& cents) {
  const double magnitude = std::fabs(value);
  if (!(magnitude < 1e12)) return false;
  const double x = magnitude * 100;
  // Truncation is floor here: x is not negative, and below 2^63 the signed conversion is exact.
  const auto whole = static_cast<std::uint64_t>(static_cast<std::int64_t>(x));
  const double frac = x - static_cast<double>(whole);
  if (std::fabs(frac - 0.5) > x * 1e-14) {
    cents = whole + (frac > 0.5 ? 1 : 0);
    return true;
  }
  // The double nearest to a half (0.005, 2.675 = raw / 1000 and the like) lies far closer to it
  // than 15 digits can tell apart, so its 15-digit form is that half: away from zero.
  const double half = (2.0 * static_cast<double>(whole) + 1) / 200;
  if (magnitude == half) {
    cents = whole + 1;
    return true;
  }
  return false;
}

// Rounds the 15-digit form to two decimals, half away from zero, in decimal arithmetic.
void AppendFixedSlow(std::string& out, double value, char separator) {
  const Decimal15 d = ToDecimal15(value);
  // Digit i stands at the place 10^(exponent - i); keep the places down to 10^-2.
  const int keep = d.exponent + 3;  // number of digits from d0 down to 10^-2
  std::string kept;
  bool round_up = false;
  if (keep <= 0) {
    round_up = keep == 0 && d.digits[0] >= '5';
  } else {
    for (int i = 0; i < keep; ++i) {
      kept.push_back(i < kSignificantDigits ? d.digits[static_cast<std::size_t>(i)] : '0');
    }
    round_up = keep < kSignificantDigits && d.digits[static_cast<std::size_t>(keep)] >= '5';
  }
  if (round_up) {
    int i = static_cast<int>(kept.size()) - 1;
    while (i >= 0 && kept[static_cast<std::size_t>(i)] == '9')
      kept[static_cast<std::size_t>(i--)] = '0';
    if (i < 0) {
      kept.insert(kept.begin(), '1');
    } else {
      ++kept[static_cast<std::size_t>(i)];
    }
  }
  while (kept.size() < 3) kept.insert(kept.begin(), '0');
  if (d.negative && kept.find_first_not_of('0') != std::string::npos) out.push_back('-');
  out.append(kept, 0, kept.size() - 2);
  out.push_back(separator);
  out.append(kept, kept.size() - 2, 2);
}

}  // namespace

std::string GeneralNumberText(double value, char decimal_separator) {
  if (!std::isfinite(value)) return NonFiniteText(value);
  if (value == 0) return "0";
  const Decimal15 d = ToDecimal15(value);
  int n = kSignificantDigits;
  while (n > 1 && d.digits[static_cast<std::size_t>(n - 1)] == '0') --n;
  std::string out;
  if (d.negative) out.push_back('-');
  if (d.exponent < 0) {
    out.push_back('0');
    out.push_back(decimal_separator);
    out.append(static_cast<std::size_t>(-d.exponent - 1), '0');
    out.append(d.digits.data(), static_cast<std::size_t>(n));
    return out;
  }
  const int integer_digits = d.exponent + 1;
  for (int i = 0; i < integer_digits; ++i) {
    out.push_back(i < n ? d.digits[static_cast<std::size_t>(i)] : '0');
  }
  if (n > integer_digits) {
    out.push_back(decimal_separator);
    out.append(d.digits.data() + integer_digits, static_cast<std::size_t>(n - integer_digits));
  }
  return out;
}

namespace {

constexpr double kDoublePowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// a * b as p + err exactly (Dekker), without relying on a fused multiply-add.
void TwoProduct(double a, double b, double& p, double& err) {
  constexpr double kSplitter = 134217729.0;  // 2^27 + 1
  auto split = [](double x, double& hi, double& lo) {
    const double c = kSplitter * x;
    hi = c - (c - x);
    lo = x - hi;
  };
  double ah = 0, al = 0, bh = 0, bl = 0;
  split(a, ah, al);
  split(b, bh, bl);
  p = a * b;
  err = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
}

// The 15 significant digits of `magnitude` (as an integer in [10^14, 10^15)) and its decimal
// exponent, when they can be told without the decimal form: false for the rare value next to a
// half of the last digit, and outside 10^-8 to 10^15.
bool FastDigits15(double magnitude, std::uint64_t& digits, int& exponent) {
  if (!(magnitude >= 1e-8 && magnitude < 1e15)) return false;
  std::uint64_t bits = 0;
  std::memcpy(&bits, &magnitude, sizeof bits);
  const int binary_exponent = static_cast<int>((bits >> 52) & 0x7FF) - 1023;
  // floor(binary_exponent * log10(2)): the value lies in [10^e, 10^(e + 2)).
  const int estimate = (binary_exponent * 78913) >> 18;
  int k = 14 - estimate;  // the power of ten that brings the value to 15 integer digits
  if (k > 22) k = 22;
  if (k >= 1 && magnitude * kDoublePowersOfTen[static_cast<std::size_t>(k)] >= 1e15) --k;
  if (k < 0) return false;
  double scaled = 0;
  double err = 0;
  TwoProduct(magnitude, kDoublePowersOfTen[static_cast<std::size_t>(k)], scaled, err);
  if (!(scaled >= 1e14 && scaled < 1e15)) return false;
  // Truncation is floor here, and inline where std::floor is a call.
  const auto whole_digits = static_cast<std::uint64_t>(static_cast<std::int64_t>(scaled));
  const auto whole = static_cast<double>(whole_digits);
  // Both exact: `scaled` is below 2^53, so its fraction is a double, and err is tiny.
  const double above_half = (scaled - whole - 0.5) + err;
  if (std::fabs(above_half) < 1e-6) return false;
  digits = whole_digits + (above_half > 0 ? 1 : 0);
  if (digits >= 1000000000000000ull) return false;
  exponent = 14 - k;
  return true;
}

}  // namespace

char* WriteGeneralNumberTextFast(char* out, double value, char decimal_separator) {
  if (value == 0) {
    *out = '0';
    return out + 1;
  }
  const double magnitude = std::fabs(value);
  char* p = out;
  if (value < 0) *p++ = '-';
  // Counters and other whole values below 10^15 are exact in their integer form.
  if (magnitude < 1e15) {
    const auto whole = static_cast<std::uint64_t>(static_cast<std::int64_t>(magnitude));
    if (static_cast<double>(whole) == magnitude) return std::to_chars(p, p + 16, whole).ptr;
  }
  std::uint64_t digits = 0;
  int exponent = 0;
  if (!FastDigits15(magnitude, digits, exponent)) return nullptr;
  // Without trailing zeros: n significant digits, found without a loop over them.
  int n = kSignificantDigits;
  if (digits % 100000000 == 0) {
    digits /= 100000000;
    n -= 8;
  }
  if (digits % 10000 == 0) {
    digits /= 10000;
    n -= 4;
  }
  if (digits % 100 == 0) {
    digits /= 100;
    n -= 2;
  }
  if (digits % 10 == 0) {
    digits /= 10;
    n -= 1;
  }
  // The digits end at text + 16; copies of 16 bytes from them read no further than the end.
  char text[32];
  char* d = text + 16;
  // Byte by byte: a copy into the buffer would be a checked call under _FORTIFY_SOURCE.
  while (digits >= 100) {
    const char* pair = &kDigitPairs[digits % 100 * 2];
    *--d = pair[1];
    *--d = pair[0];
    digits /= 100;
  }
  if (digits >= 10) {
    const char* pair = &kDigitPairs[digits * 2];
    *--d = pair[1];
    *--d = pair[0];
  } else {
    *--d = static_cast<char>('0' + digits);
  }
  // Copies of fixed length, the same for every value, cost less than exact ones: what they
  // write beyond the text stays within the room.
  if (exponent < 0) {
    *p++ = '0';
    *p++ = decimal_separator;
    std::memset(p, '0', 8);  // exponent >= -8
    p += -exponent - 1;
    std::memcpy(p, d, 16);
    return p + n;
  }
  const int integer_digits = exponent + 1;
  std::memcpy(p, d, 16);
  if (n <= integer_digits) {
    std::memset(p + n, '0', 16);
    return p + integer_digits;
  }
  p[integer_digits] = decimal_separator;
  std::memcpy(p + integer_digits + 1, d + integer_digits, 16);
  return p + n + 1;
}

void AppendGeneralNumberText(std::string& out, double value, char decimal_separator) {
  char text[kGeneralNumberTextFastRoom];
  if (const char* end = WriteGeneralNumberTextFast(text, value, decimal_separator)) {
    out.append(text, static_cast<std::size_t>(end - text));
  } else {
    out += GeneralNumberText(value, decimal_separator);
  }
}

char* WriteFixedTextFast(char* out, double value, char decimal_separator) {
  std::uint64_t cents = 0;
  if (!FastCents(value, cents)) return nullptr;
  // The text's length first, so that the digits go straight to their place.
  // Without a loop: the fields of a line differ in length, and a loop's end mispredicts.
  // bit_width * 1233 / 4096 is log10 of the bit width's power of two, off by at most one.
  const int estimate = (std::bit_width(cents) * 1233) >> 12;
  const int exact = estimate + 1 - (cents < kPowersOfTen[estimate] ? 1 : 0);
  const auto digits = static_cast<std::size_t>(std::max(exact, 3));  // at least "0.00"
  const bool minus = value < 0 && cents != 0;
  char* const end = out + digits + 1 + (minus ? 1 : 0);
  WriteCentsBackwards(end, cents, value < 0, decimal_separator);
  return end;
}

void AppendFixedText(std::string& out, double value, char decimal_separator) {
  if (!std::isfinite(value)) {
    out += NonFiniteText(value);
    return;
  }
  std::uint64_t cents = 0;
  if (FastCents(value, cents)) {
    std::array<char, kFixedTextFastRoom> buf;
    char* const end = buf.data() + buf.size();
    const char* start = WriteCentsBackwards(end, cents, value < 0, decimal_separator);
    out.append(start, static_cast<std::size_t>(end - start));
    return;
  }
  AppendFixedSlow(out, value, decimal_separator);
}

std::string FixedText(double value, char decimal_separator) {
  std::string out;
  AppendFixedText(out, value, decimal_separator);
  return out;
}

std::string IntegerText(double value) {
  if (std::isnan(value)) return "0";
  double rounded = std::nearbyint(value);
  constexpr double kLimit = 9223372036854775807.0;
  std::int64_t n = 0;
  if (rounded >= kLimit) {
    n = INT64_MAX;
  } else if (rounded <= -kLimit) {
    n = INT64_MIN;
  } else {
    n = static_cast<std::int64_t>(rounded);
  }
  std::array<char, 24> buf{};
  const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), n);
  return std::string(buf.data(), res.ptr);
}

LocaleSeparator DecimalSeparatorOf(const std::locale& locale) {
  // The narrow facet keeps only the first byte of a separator of several; the wide one holds
  // the whole character, written here as the locale's encoding writes it.
  const wchar_t wide = std::use_facet<std::numpunct<wchar_t>>(locale).decimal_point();
  const auto& convert = std::use_facet<std::codecvt<wchar_t, char, std::mbstate_t>>(locale);
  std::mbstate_t state{};
  const wchar_t* wide_end = nullptr;
  char bytes[16];
  char* bytes_end = nullptr;
  const auto result =
      convert.out(state, &wide, &wide + 1, wide_end, bytes, bytes + sizeof bytes, bytes_end);
  if (result == std::codecvt_base::ok && bytes_end - bytes == 1) return {bytes[0], false};
  return {'.', true};
}

LocaleSeparator SystemDecimalSeparator() {
  try {
    return DecimalSeparatorOf(std::locale(""));
  } catch (const std::runtime_error&) {
    return {'.', false};
  }
}

}  // namespace oribi2
