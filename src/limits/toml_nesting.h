// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string_view>

namespace oribi2 {

// A place in a text; line and column count from 1, the column in characters (UTF-8).
struct TextPlace {
  int line = 1;
  int column = 1;

  bool operator==(const TextPlace&) const = default;
};

// Where TOML text first nests deeper than `max_depth` levels, if it does. A level is a part of
// a table header or a dotted key ([a.b] and a.b = 1 are two deep; the keys under [a.b] start
// there), an inline table or an array. Texts, quoted keys and comments are skipped, so a dot
// or a bracket inside them counts nothing. Malformed text is scanned as far as it makes sense:
// the parser that follows names its faults. The scan keeps no stack beyond `max_depth`, so it
// cannot itself run out of room as a recursive parser does.
std::optional<TextPlace> FindNestingBeyond(std::string_view text, int max_depth);

// Where a table header first begins with something other than a key: [+a], [ .a], [[=]]. The
// TOML parser takes a key for granted there, and fails an assertion of its own.
std::optional<TextPlace> FindHeaderWithoutName(std::string_view text);

// Where a '}' first stands inside an array, closing no inline table: [1, }]. The TOML parser
// takes it for a value there, and fails an assertion of its own.
std::optional<TextPlace> FindBraceInArray(std::string_view text);

// A character that TOML does not allow where it stands, and where: first a control character
// anywhere (C0 but tab and LF, CR but before LF, DEL, C1) or the line and paragraph separators
// U+2028 and U+2029; else any character beyond ASCII outside texts, quoted keys and comments.
// The TOML parser takes some of the first for line ends where it expects a key, and reaches a
// point it takes for unreachable when it asks whether some of the second are white space.
struct StrayCharacter {
  TextPlace place;
  char32_t character = 0;
  bool control = false;  // of the first kind
};
std::optional<StrayCharacter> FindStrayCharacter(std::string_view text);

}  // namespace oribi2
