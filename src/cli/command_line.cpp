// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/command_line.h"

#include "exports/display_text.h"

namespace oribi2 {
namespace {

// The option as the user wrote it, quoted, its control bytes escaped so that the message keeps
// to one line.
std::string Quoted(std::string_view text) {
  std::string quoted(1, '\'');
  quoted.append(EscapeControls(text));
  quoted.push_back('\'');
  return quoted;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args,
                             std::span<const OptionRule> known) {
  CommandLine result;
  // Only the first error is kept; the loop also stops once an error is set, so a later failure
  // cannot replace the message the user sees first.
  auto fail = [&](std::string error) {
    if (result.error.empty()) result.error = std::move(error);
  };
  bool only_operands = false;
  for (std::size_t i = 0; i < args.size() && result.error.empty(); ++i) {
    const std::string& a = args[i];
    // Arguments shorter than two characters, such as "-" or "", are operands, as is everything
    // after "--" and every word not starting with '-'.
    if (only_operands || a.size() < 2 || a[0] != '-') {
      result.operands.push_back(a);
    } else if (a == "--") {
      only_operands = true;
    } else if (a[1] == '-') {
      const std::size_t equals = a.find('=');
      // When there is no '=', equals is npos, so equals - 2 wraps to a huge count and substr takes
      // the rest of the word: "--mag" gives "mag", while "--report=5" has equals 8 and gives
      // "report".
      const std::string_view name = std::string_view(a).substr(2, equals - 2);
      const OptionRule* rule = nullptr;
      // Names are compared whole, so "--rep" never matches "report"; if two rules share a name,
      // the last one wins.
      for (const OptionRule& s : known) {
        if (s.name == name) rule = &s;
      }
      std::string shown = "--";
      shown.append(name);
      if (rule == nullptr) {
        fail("unknown option " + Quoted(shown));
      } else if (!rule->takes_value && equals != std::string::npos) {
        fail("option " + Quoted(shown) + " takes no value");
      } else if (!rule->takes_value) {
        result.options.push_back({rule->id, {}});
      } else if (equals != std::string::npos) {
        result.options.push_back({rule->id, a.substr(equals + 1)});
      } else if (i + 1 < args.size()) {
        // The next argument is taken as the value even when it starts with '-': "--report -5"
        // gives the value "-5" and skips that word.
        result.options.push_back({rule->id, args[++i]});
      } else {
        fail("option " + Quoted(shown) + " needs a value");
      }
    } else {
      // Letters run together; one that takes a value takes the rest of the word, or the next.
      for (std::size_t k = 1; k < a.size(); ++k) {
        const OptionRule* rule = nullptr;
        for (const OptionRule& s : known) {
          // The letter != 0 test keeps a NUL byte inside an argument from matching a rule that has
          // no short letter.
          if (s.letter != 0 && s.letter == a[k]) rule = &s;
        }
        const std::string shown{'-', a[k]};
        if (rule == nullptr) {
          fail("unknown option " + Quoted(shown));
          // An unknown letter ends this word; the outer loop then stops as well, because the error
          // is now set.
          break;
        }
        if (!rule->takes_value) {
          result.options.push_back({rule->id, {}});
          continue;
        }
        if (k + 1 < a.size()) {
          // "-r5" gives r the value "5", and "-hr5" gives h and then r with "5", because the rest
          // of the word is the value.
          result.options.push_back({rule->id, a.substr(k + 1)});
        } else if (i + 1 < args.size()) {
          result.options.push_back({rule->id, args[++i]});
        } else {
          fail("option " + Quoted(shown) + " needs a value");
        }
        // A letter that takes a value uses up the rest of the word, so no later letter in it is
        // read as an option.
        break;
      }
    }
  }
  return result;
}

}  // namespace oribi2
