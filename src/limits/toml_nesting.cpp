// SPDX-License-Identifier: GPL-3.0-or-later
#include "limits/toml_nesting.h"

#include <cstddef>
#include <limits>
#include <vector>

namespace oribi2 {
namespace {

// An inline table or an array the scan is inside.
struct Frame {
  bool table = false;
  int outer_depth = 0;  // the depth of the value the frame is
  int inner_depth = 0;  // a table: the depth its keys start from; an array: its values' depth
};

class Scanner {
 public:
  Scanner(std::string_view text, int max_depth) : text_(text), max_(max_depth) {}

  std::optional<TextPlace> Run() {
    while (i_ < text_.size()) {
      const char c = text_[i_];
      if (c == '"' || c == '\'') {
        SkipString(c);
        continue;
      }
      if (c == '#') {
        while (i_ < text_.size() && text_[i_] != '\n') Step();
        continue;
      }
      const TextPlace here = place_;
      if (static_cast<unsigned char>(c) >= 0x80 && !non_ascii_) {
        non_ascii_ = StrayCharacter{here, CodePointAt(i_)};
      }
      if (c == '\n' && frames_.empty()) {
        in_value_ = false;
        in_header_ = false;
        dots_ = 0;
      } else if (in_header_) {
        if (c == '.' && ++dots_ + 1 > max_) return here;
        if (c == ']') {
          in_header_ = false;
          header_depth_ = dots_ + 1;
          dots_ = 0;
          if (Peek(1) == ']') Step();
        }
      } else if (!in_value_) {
        if (c == '.' && ++dots_ + KeyBase() + 1 > max_) return here;
        if (c == '=') {
          value_depth_ = KeyBase() + dots_ + 1;
          if (value_depth_ > max_) return here;
          in_value_ = true;
          dots_ = 0;
        } else if (c == '[' && frames_.empty()) {
          in_header_ = true;
          dots_ = 0;
          const bool array = Peek(1) == '[';
          if (array) Step();
          CheckHeaderName(here, array);
        } else if (c == '}') {
          Close(true);
        }
      } else if (c == '[') {
        if (value_depth_ + 1 > max_) return here;
        frames_.push_back({false, value_depth_, value_depth_ + 1});
        value_depth_ += 1;
      } else if (c == '{') {
        frames_.push_back({true, value_depth_, value_depth_});
        in_value_ = false;
        dots_ = 0;
      } else if (c == ']') {
        Close(false);
      } else if (c == '}') {
        if (!frames_.empty() && !frames_.back().table && !brace_in_array_) brace_in_array_ = here;
        Close(true);
      } else if (c == ',' && !frames_.empty()) {
        if (frames_.back().table) {
          in_value_ = false;
          dots_ = 0;
        } else {
          value_depth_ = frames_.back().inner_depth;
        }
      }
      Step();
    }
    return std::nullopt;
  }

  char Peek(std::size_t ahead) const {
    return i_ + ahead < text_.size() ? text_[i_ + ahead] : '\0';
  }

  void Step() {
    const auto byte = static_cast<unsigned char>(text_[i_++]);
    if (byte == '\n') {
      ++place_.line;
      place_.column = 1;
    } else if ((byte & 0xC0) != 0x80) {
      ++place_.column;
    }
  }

  std::optional<TextPlace> HeaderWithoutName() const { return header_without_name_; }
  std::optional<TextPlace> BraceInArray() const { return brace_in_array_; }
  std::optional<StrayCharacter> NonAsciiOutsideTexts() const { return non_ascii_; }

 private:
  // After a header's '[' or '[[' and any spaces: a key, or what the parser refuses by itself
  // (']', a second '[' after a space, the end).
  void CheckHeaderName(TextPlace bracket, bool array) {
    std::size_t ahead = 1;
    while (Peek(ahead) == ' ' || Peek(ahead) == '\t') ++ahead;
    const char next = Peek(ahead);
    const bool key = (next >= 'A' && next <= 'Z') || (next >= 'a' && next <= 'z') ||
                     (next >= '0' && next <= '9') || next == '_' || next == '-' || next == '"' ||
                     next == '\'';
    if (key || next == ']' || next == '\0' || (next == '[' && !array)) return;
    if (!header_without_name_) {
      bracket.column += static_cast<int>(ahead) + (array ? 1 : 0);
      header_without_name_ = bracket;
    }
  }

  // The character whose UTF-8 begins at `i`; a byte that begins none stands for itself.
  char32_t CodePointAt(std::size_t i) const {
    const auto lead = static_cast<unsigned char>(text_[i]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (length == 1 || i + length > text_.size()) return lead;
    char32_t c = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text_[i + k]);
      if ((next & 0xC0) != 0x80) return lead;
      c = (c << 6) | (next & 0x3F);
    }
    return c;
  }

  // The depth the keys being read start from: the last table header's, or the inline table's.
  int KeyBase() const { return frames_.empty() ? header_depth_ : frames_.back().inner_depth; }

  void Close(bool table) {
    if (frames_.empty() || frames_.back().table != table) return;
    value_depth_ = frames_.back().outer_depth;
    frames_.pop_back();
    in_value_ = true;
  }

  // A text or a quoted key: a basic one ("...") with its escapes, a literal one ('...'), or
  // either of them over several lines (three quotes), which ends at the last three quotes of a
  // run of up to five. A one-line one that is not closed ends at its line's end.
  void SkipString(char quote) {
    const bool multi_line = Peek(1) == quote && Peek(2) == quote;
    for (int k = 0; k < (multi_line ? 3 : 1); ++k) Step();
    while (i_ < text_.size()) {
      const char c = text_[i_];
      if (c == '\\' && quote == '"') {
        Step();
        // The parser asks whether what follows a backslash is white space, and over several
        // lines skips the white space up to the next character, asking the same of it.
        std::size_t ahead = 0;
        while (multi_line && (Peek(ahead) == ' ' || Peek(ahead) == '\t' || Peek(ahead) == '\n' ||
                              Peek(ahead) == '\r')) {
          ++ahead;
        }
        if (static_cast<unsigned char>(Peek(ahead)) >= 0x80 && !non_ascii_) {
          for (std::size_t k = 0; k < ahead; ++k) Step();
          non_ascii_ = StrayCharacter{place_, CodePointAt(i_)};
        }
        if (i_ < text_.size() && (multi_line || text_[i_] != '\n')) Step();
        continue;
      }
      if (c == '\n' && !multi_line) return;
      if (c == quote) {
        if (!multi_line) {
          Step();
          return;
        }
        std::size_t run = 0;
        while (Peek(run) == quote) ++run;
        if (run >= 3) {
          for (std::size_t k = 0; k < run && k < 5; ++k) Step();
          return;
        }
        for (std::size_t k = 0; k < run; ++k) Step();
        continue;
      }
      Step();
    }
  }

  std::string_view text_;
  int max_;
  std::size_t i_ = 0;
  TextPlace place_;
  std::vector<Frame> frames_;
  bool in_value_ = false;
  bool in_header_ = false;
  int header_depth_ = 0;
  int dots_ = 0;
  int value_depth_ = 0;
  std::optional<TextPlace> header_without_name_;
  std::optional<TextPlace> brace_in_array_;
  std::optional<StrayCharacter> non_ascii_;
};

}  // namespace

std::optional<TextPlace> FindNestingBeyond(std::string_view text, int max_depth) {
  return Scanner(text, max_depth).Run();
}

std::optional<TextPlace> FindHeaderWithoutName(std::string_view text) {
  Scanner scanner(text, std::numeric_limits<int>::max());
  scanner.Run();
  return scanner.HeaderWithoutName();
}

std::optional<TextPlace> FindBraceInArray(std::string_view text) {
  Scanner scanner(text, std::numeric_limits<int>::max());
  scanner.Run();
  return scanner.BraceInArray();
}

std::optional<StrayCharacter> FindStrayCharacter(std::string_view text) {
  TextPlace place;
  const auto byte = [&](std::size_t i) {
    return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = byte(i);
    std::optional<char32_t> stray;
    if ((c < 0x20 && c != '\t' && c != '\n' && !(c == '\r' && byte(i + 1) == '\n')) || c == 0x7F) {
      stray = c;
    } else if (c == 0xC2 && byte(i + 1) >= 0x80 && byte(i + 1) <= 0x9F) {
      stray = byte(i + 1);
    } else if (c == 0xE2 && byte(i + 1) == 0x80 && (byte(i + 2) == 0xA8 || byte(i + 2) == 0xA9)) {
      stray = static_cast<char32_t>(0x2000 + (byte(i + 2) - 0x80));
    }
    if (stray) return StrayCharacter{place, *stray, true};
    if (c == '\n') {
      ++place.line;
      place.column = 1;
    } else if ((c & 0xC0) != 0x80) {
      ++place.column;
    }
  }
  Scanner scanner(text, std::numeric_limits<int>::max());
  scanner.Run();
  return scanner.NonAsciiOutsideTexts();
}

}  // namespace oribi2
