// SPDX-License-Identifier: GPL-3.0-or-later
#include "exports/display_text.h"

#include <cmath>

#include "decoding/channel_table.h"
#include "exports/number_text.h"

namespace oribi2 {

// Integer-class channels ignore `decimal_separator`; every other channel is written as fixed text
// with it.
std::string DisplayText(int channel, double value, char decimal_separator) {
  return Channel(channel).display == DisplayClass::kInteger ? IntegerText(value)
                                                            : FixedText(value, decimal_separator);
}

std::string FormatUptime(std::int64_t seconds) {
  const auto s = static_cast<double>(seconds);
  // floor keeps hours, minutes and seconds in range for negative input too: -1 gives -1 days and
  // 23:59:59.
  const double d = std::floor(s / 86400);
  const double h = std::floor((s - 86400 * d) / 3600);
  const double m = std::floor((s - 86400 * d - 3600 * h) / 60);
  const double sec = s - 86400 * d - 3600 * h - 60 * m;
  auto two = [](double v) {
    std::string text = IntegerText(v);
    // Pads to two digits, 5 becoming "05".
    if (v < 10) text.insert(text.begin(), '0');
    return text;
  };
  return GeneralNumberText(d, '.') + "d " + two(h) + ":" + two(m) + ":" + two(sec);
}

namespace {

// The length of the well-formed UTF-8 sequence that `text` starts with (1 to 4), with its code
// point; 0 when the first byte starts none (a stray continuation byte, an overlong form, a
// surrogate, a value above U+10FFFF or a sequence cut short).
std::size_t Utf8Sequence(std::string_view text, char32_t& code_point) {
  // Reads byte 0 unchecked, so `text` must not be empty; Escape only calls with text left.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) {
    code_point = lead;
    return 1;
  }
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  // C0 and C1 would be overlong two-byte forms, and F5 and above would exceed U+10FFFF, so they
  // start no sequence.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // E0 requires a second byte of at least A0 to reject overlong forms; ED caps it at 9F to
    // reject surrogates D800 to DFFF.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    // F0 requires at least 90 against overlong forms; F4 caps at 8F so the value stays at most
    // U+10FFFF.
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  // Keeps the lead's payload bits: mask 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes; E2 80 A8 builds
  // 0x2028.
  char32_t value = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    value = value << 6 | (byte(i) & 0x3F);
  }
  code_point = value;
  return length;
}

// Characters that a terminal acts on or that move text to another line or reorder it.
bool Unprintable(char32_t c) {
  // Covers C0 controls including tab and line ends, DEL and C1, the line and paragraph separators,
  // and the bidirectional marks, embeddings and isolates.
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || c == 0x061C ||
         c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

void AppendHexEscape(std::string& out, unsigned char u) {
  constexpr char kHex[] = "0123456789abcdef";
  out += "\\x";
  out += kHex[u >> 4];
  out += kHex[u & 0xF];
}

std::string Escape(std::string_view text, bool printable_only) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    char32_t c = 0;
    const std::size_t length = Utf8Sequence(text, c);
    if (length == 0) {
      // An ill-formed byte is escaped alone and decoding resumes at the next byte, so valid
      // characters after it survive.
      AppendHexEscape(out, static_cast<unsigned char>(text[0]));
      text.remove_prefix(1);
      continue;
    }
    // Without printable_only every well-formed character is kept, controls included; only
    // ill-formed bytes are escaped.
    if (!printable_only || !Unprintable(c)) {
      out.append(text.substr(0, length));
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      // Other unprintable characters are escaped per byte, U+2028 giving \xe2\x80\xa8.
      for (std::size_t i = 0; i < length; ++i) {
        AppendHexEscape(out, static_cast<unsigned char>(text[i]));
      }
    }
    text.remove_prefix(length);
  }
  return out;
}

}  // namespace

std::string EscapeControls(std::string_view text) { return Escape(text, true); }

std::string EscapeInvalidUtf8(std::string_view text) { return Escape(text, false); }

std::string UptimeText(double tickcount_low_ms) {
  // Rounds milliseconds to whole seconds in the current rounding mode, ties to even by default.
  const double seconds = std::nearbyint(tickcount_low_ms / 1000);
  return FormatUptime(static_cast<std::int64_t>(seconds)) + std::string(kUptimeSuffix);
}

}  // namespace oribi2
