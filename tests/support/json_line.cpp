// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/json_line.h"

namespace oribi2::testing {
namespace {

// A recursive-descent reader over a view of the text with one cursor, i_. Each method consumes
// what it reads and returns false on the first mismatch, after which the whole parse is abandoned.
// The text must outlive the parser.
class Parser {
 public:
  explicit Parser(std::string_view text) : s_(text) {}

  // Only JSON's four white-space characters are skipped.
  void Space() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r')) {
      ++i_;
    }
  }
  bool AtEnd() const { return i_ == s_.size(); }
  bool Eat(char c) {
    if (i_ < s_.size() && s_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  bool Literal(std::string_view word) {
    // substr clamps at the end of the text, so a word cut short by the end simply does not match.
    if (s_.substr(i_, word.size()) != word) return false;
    i_ += word.size();
    return true;
  }

  // A UTF-8 character of more than one byte, well formed (no overlong form, surrogate or code
  // point above U+10FFFF).
  bool Utf8(std::string& out) {
    // Only called when s_[i_] is 0x80 or above, so i_ is in range. C0 and C1 are excluded because
    // they can only start overlong two-byte forms; F5 and above would exceed U+10FFFF.
    const auto b0 = static_cast<unsigned char>(s_[i_]);
    int more = 0;
    unsigned min = 0;
    unsigned cp = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      more = 1, min = 0x80, cp = b0 & 0x1Fu;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      more = 2, min = 0x800, cp = b0 & 0x0Fu;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      more = 3, min = 0x10000, cp = b0 & 0x07u;
    } else {
      return false;
    }
    // The last continuation byte, at i_ + more, must lie inside the text.
    if (i_ + static_cast<std::size_t>(more) >= s_.size()) return false;
    for (int k = 1; k <= more; ++k) {
      const auto b = static_cast<unsigned char>(s_[i_ + static_cast<std::size_t>(k)]);
      if ((b & 0xC0) != 0x80) return false;
      cp = cp << 6 | (b & 0x3Fu);
    }
    // min catches the overlong three- and four-byte forms; for example, E0 80 80 decodes to 0,
    // which is below 0x800.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    // The bytes are copied as written, not re-encoded.
    out.append(s_.substr(i_, static_cast<std::size_t>(more) + 1));
    i_ += static_cast<std::size_t>(more) + 1;
    return true;
  }

  bool String(std::string& out) {
    if (!Eat('"')) return false;
    while (i_ < s_.size()) {
      const char c = s_[i_];
      const auto u = static_cast<unsigned char>(c);
      if (c == '"') {
        ++i_;
        return true;
      }
      // Tab and newline written raw inside a string are rejected too.
      if (u < 0x20) return false;
      if (u >= 0x80) {
        if (!Utf8(out)) return false;
        continue;
      }
      ++i_;
      if (c != '\\') {
        out.push_back(c);
        continue;
      }
      // A backslash as the last character fails.
      if (i_ >= s_.size()) return false;
      const char e = s_[i_++];
      switch (e) {
        case '"': case '\\': case '/': out.push_back(e); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case 'u': {
          unsigned cp = 0;
          for (int k = 0; k < 4; ++k) {
            if (i_ >= s_.size()) return false;
            const char h = s_[i_++];
            cp <<= 4;
            if (h >= '0' && h <= '9') {
              cp |= static_cast<unsigned>(h - '0');
            } else if (h >= 'a' && h <= 'f') {
              cp |= static_cast<unsigned>(h - 'a' + 10);
            } else if (h >= 'A' && h <= 'F') {
              cp |= static_cast<unsigned>(h - 'A' + 10);
            } else {
              return false;
            }
          }
          // Enough for the tests: code points below U+0080 come back as bytes.
          if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
          } else {
            out += "\\u?";
          }
          break;
        }
        default:
          return false;
      }
    }
    // The text ended before the closing quote.
    return false;
  }

  bool Digits() {
    const std::size_t start = i_;
    while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
    return i_ != start;
  }

  // The integer part is either a lone 0 or digits starting with 1-9. The fraction needs at least
  // one digit, and the exponent takes an optional sign. The text is kept as written, e.g.
  // "-1.5e+3".
  bool Number(std::string& out) {
    const std::size_t start = i_;
    Eat('-');
    // After a leading 0 no more integer digits are read, so "01" stops at '1', and the caller then
    // fails on the unexpected character.
    if (Eat('0')) {
    } else if (i_ < s_.size() && s_[i_] >= '1' && s_[i_] <= '9') {
      Digits();
    } else {
      return false;
    }
    if (Eat('.') && !Digits()) return false;
    if (Eat('e') || Eat('E')) {
      if (!Eat('+')) Eat('-');
      if (!Digits()) return false;
    }
    out.assign(s_.substr(start, i_ - start));
    return true;
  }

  bool Value(JsonMember& member, int depth) {
    // The depth cap of 64 bounds the recursion; a value expected at the end of the text fails.
    if (depth > 64 || i_ >= s_.size()) return false;
    const std::size_t start = i_;
    const char c = s_[i_];
    if (c == '"') {
      member.kind = JsonMember::Kind::kString;
      return String(member.text);
    }
    if (c == '{' || c == '[') {
      member.kind = c == '{' ? JsonMember::Kind::kObject : JsonMember::Kind::kArray;
      // Nested objects and arrays are only checked here (members is null). The member keeps the
      // raw JSON slice from start to the cursor.
      if (!(c == '{' ? Object(nullptr, depth + 1) : Array(depth + 1))) return false;
      member.text.assign(s_.substr(start, i_ - start));
      return true;
    }
    if (Literal("true") || Literal("false") || Literal("null")) {
      member.kind = JsonMember::Kind::kLiteral;
      member.text.assign(s_.substr(start, i_ - start));
      return true;
    }
    // Anything else must be a number; Number rejects any other leading character.
    member.kind = JsonMember::Kind::kNumber;
    return Number(member.text);
  }

  bool Array(int depth) {
    if (!Eat('[')) return false;
    Space();
    if (Eat(']')) return true;
    for (;;) {
      Space();
      JsonMember ignored;
      // Elements are validated and then dropped; only the enclosing slice survives in the caller.
      if (!Value(ignored, depth)) return false;
      Space();
      if (Eat(']')) return true;
      if (!Eat(',')) return false;
    }
  }

  // Members are gathered in local and moved out only after the closing brace, so a failed parse
  // leaves the caller's map untouched.
  bool Object(std::map<std::string, JsonMember>* members, int depth) {
    if (!Eat('{')) return false;
    Space();
    if (Eat('}')) return true;
    std::map<std::string, JsonMember> local;
    for (;;) {
      Space();
      std::string name;
      if (!String(name)) return false;
      Space();
      if (!Eat(':')) return false;
      Space();
      JsonMember member;
      if (!Value(member, depth)) return false;
      // emplace reports false for a name already present, and that rejects the whole line.
      if (!local.emplace(std::move(name), std::move(member)).second) return false;
      Space();
      if (Eat('}')) break;
      // After a comma the loop requires a quoted name, so a trailing comma such as {"a":1,} fails.
      if (!Eat(',')) return false;
    }
    if (members != nullptr) *members = std::move(local);
    return true;
  }

 private:
  std::string_view s_;
  std::size_t i_ = 0;
};

}  // namespace

std::optional<std::map<std::string, JsonMember>> ParseJsonObjectLine(std::string_view line) {
  Parser parser(line);
  std::map<std::string, JsonMember> members;
  parser.Space();
  if (!parser.Object(&members, 0)) return std::nullopt;
  parser.Space();
  // Any text after the object and its trailing space, as in "{} {}", rejects the line.
  if (!parser.AtEnd()) return std::nullopt;
  return members;
}

}  // namespace oribi2::testing
