// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace oribi2::testing {

// A member of a JSON object: its kind and its text (a string's content with its escapes
// undone, a number's digits as written, "true", "false", "null"; an array's or object's JSON).
struct JsonMember {
  enum class Kind { kString, kNumber, kLiteral, kArray, kObject };
  Kind kind;
  std::string text;
};

// Checks `line` strictly against RFC 8259 (well-formed UTF-8, no raw control characters,
// numbers of JSON's grammar) as exactly one object with white space around it at most; its
// members by name, or nothing when it is not such a line. A name given twice fails it too.
std::optional<std::map<std::string, JsonMember>> ParseJsonObjectLine(std::string_view line);

}  // namespace oribi2::testing
