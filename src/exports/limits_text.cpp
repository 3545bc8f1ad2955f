// SPDX-License-Identifier: GPL-3.0-or-later
#include "exports/limits_text.h"

#include "decoding/channel_table.h"
#include "exports/display_text.h"
#include "exports/number_text.h"

namespace oribi2 {

std::string LimitsProblemText(const LimitsProblem& problem) {
  // The path goes through its UTF-8 form, so non-ASCII names come out as UTF-8 bytes, then it is
  // escaped so it stays one printable line.
  const std::u8string file8 = problem.file.u8string();
  std::string text =
      EscapeControls(std::string_view(reinterpret_cast<const char*>(file8.data()), file8.size()));
  // A line of 0 or below means no position, and the text starts "FILE: "; otherwise it starts like
  // "limits.toml:3:7: ".
  if (problem.line > 0) {
    text += ':' + std::to_string(problem.line) + ':' + std::to_string(problem.column);
  }
  text += ": ";
  // Names from the file are escaped once here, for every case that quotes them, so that a control
  // character in a name cannot break the one-line text.
  const std::string channel = EscapeControls(problem.channel);
  const std::string key = EscapeControls(problem.key);
  using Kind = LimitsProblem::Kind;
  switch (problem.kind) {
    case Kind::kCannotRead:
      text += "cannot read the limits: " + problem.detail;
      break;
    case Kind::kTooLarge:
      text += "cannot read the limits: " + std::to_string(problem.size) +
              " bytes, more than the " + std::to_string(kMaxLimitsFileSize) +
              " (1 MiB) a limits file may hold";
      break;
    case Kind::kNestedTooDeep:
      text += "not a limits file: nested deeper than " + std::to_string(kMaxLimitsNesting) +
              " levels (a channel's table and its limits are 2)";
      break;
    case Kind::kStrayCharacter:
      text += "not a limits file: " + problem.detail +
              " stands where TOML allows none (a control character, or a line break other than "
              "LF and CR LF)";
      break;
    case Kind::kNotAscii:
      text += "not a limits file: " + problem.detail +
              " stands where TOML takes ASCII only (outside texts and comments, and after a "
              "backslash)";
      break;
    case Kind::kHeaderWithoutName:
      text += "not a limits file: a table header needs a name after '['";
      break;
    case Kind::kBraceInArray:
      text += "not a limits file: '}' inside an array, where it closes no inline table";
      break;
    case Kind::kSyntax:
      text += "not a limits file: " + EscapeControls(problem.detail);
      break;
    case Kind::kNotATable:
      text += channel + ": needs a table of limits ([" + channel +
              "] with red_low, yellow_low, "
              "yellow_high or red_high)";
      break;
    case Kind::kUnknownChannel: {
      // Follows the message with every channel name: " a, b, c", with a space before the first
      // name and a comma before each of the rest.
      text += "unknown channel \"" + channel + "\"; the channels are";
      for (int ch = 0; ch < kChannelCount; ++ch) {
        text += ch == 0 ? " " : ", ";
        text += ChannelColumnName(ch);
      }
      break;
    }
    case Kind::kUnknownKey:
      text += channel + ": unknown limit \"" + key +
              "\"; the limits are red_low, yellow_low, yellow_high and red_high";
      break;
    case Kind::kNotANumber:
      text += channel + ": " + key + " is not a finite number";
      break;
    case Kind::kInexactInteger:
      text += channel + ": " + key + " " + problem.detail +
              " is an integer too large to compare exactly (beyond 2^53, 9007199254740992); "
              "write it with a decimal point";
      break;
    case Kind::kOrder: {
      // red_low against yellow_low, and yellow_high against red_high, may be equal, so those pairs
      // read "at most"; every other pair reads "below", since those limits must differ by the rule
      // quoted at the end.
      const bool same_side = (problem.key == "red_low" && problem.other_key == "yellow_low") ||
                             (problem.key == "yellow_high" && problem.other_key == "red_high");
      // Both numbers are written with '.' whatever the locale: red_low 5 against yellow_low 3
      // gives "red_low 5 must be at most yellow_low 3".
      text += channel + ": " + key + ' ' + GeneralNumberText(problem.value, '.') + " must be " +
              (same_side ? "at most " : "below ") + EscapeControls(problem.other_key) + ' ' +
              GeneralNumberText(problem.other_value, '.') +
              " (the limits must keep red_low <= yellow_low < yellow_high <= red_high)";
      break;
    }
  }
  return text;
}

}  // namespace oribi2
