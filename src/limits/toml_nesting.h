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

}  // namespace oribi2
