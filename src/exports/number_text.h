// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <locale>
#include <string>
#include <string_view>

namespace oribi2 {

// Number texts of the displays and files. None depends on the C locale: the decimal separator
// is given by the caller.

// The double rounded to 15 significant digits, without trailing zeros or a trailing separator,
// never in exponent form and never "-0": 50, -0.366108, 0.000001.
std::string GeneralNumberText(double value, char decimal_separator);

// Appends the same text as GeneralNumberText to `out`, most values without going through the
// 15-digit decimal form.
void AppendGeneralNumberText(std::string& out, double value, char decimal_separator);
// Room that WriteGeneralNumberTextFast needs at `out`: it may write beyond the text, within it.
inline constexpr std::size_t kGeneralNumberTextFastRoom = 32;
// Writes the general number text at `out` and returns its end when the value takes the fast
// path (most values from 10^-8 to 10^15); otherwise returns null.
char* WriteGeneralNumberTextFast(char* out, double value, char decimal_separator);

// Exactly two decimals: the value's 15-significant-digit decimal form rounded half away from
// zero (2.675 gives 2.68, -0.015 gives -0.02); zero is written 0.00, never -0.00.
std::string FixedText(double value, char decimal_separator);
// Appends the same text to `out` without a temporary string.
void AppendFixedText(std::string& out, double value, char decimal_separator);

// Room that WriteFixedTextFast needs at `out`.
inline constexpr std::size_t kFixedTextFastRoom = 24;
// Writes the fixed text at `out` and returns its end when the value takes the fast path (finite,
// below 10^12, not next to a half); otherwise writes nothing and returns null.
char* WriteFixedTextFast(char* out, double value, char decimal_separator);

// The value rounded to the nearest integer, ties to even, in decimal: 89.5 gives 90, 90.5 gives
// 90. Values beyond 64 bits are clamped.
std::string IntegerText(double value);

// A locale's decimal separator as the files write it: one byte of the locale's encoding.
struct LocaleSeparator {
  char separator = '.';
  // The locale's separator takes more than one byte there, so '.' stands in for it.
  bool replaced = false;
};
LocaleSeparator DecimalSeparatorOf(const std::locale& locale);
// The same for the C++ user locale ("" locale); '.' when that locale does not exist.
LocaleSeparator SystemDecimalSeparator();

}  // namespace oribi2
