// SPDX-License-Identifier: GPL-3.0-or-later
#include "limits/toml_nesting.h"

#include <cstddef>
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
          if (Peek(1) == '[') Step();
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

 private:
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
};

}  // namespace

std::optional<TextPlace> FindNestingBeyond(std::string_view text, int max_depth) {
  return Scanner(text, max_depth).Run();
}

}  // namespace oribi2
