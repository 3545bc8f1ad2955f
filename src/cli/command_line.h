// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace oribi2 {

// One option a program knows: "--name", and "-c" when it has a short letter.
struct OptionRule {
  int id;
  std::string_view name;  // without the leading "--"
  char letter;            // 0 for none
  bool takes_value;
};

struct GivenOption {
  int id;
  std::string value;  // empty for an option without one
};

struct CommandLine {
  std::vector<GivenOption> options;   // in the order given
  std::vector<std::string> operands;  // in the order given
  std::string error;                  // the first usage error; empty when there is none
};

// Reads `args` (without the program name) the GNU way: options and operands in any order;
// "--name=value" or "--name value"; "-c value", "-cvalue" and letters run together ("-hV");
// "-" is an operand; "--" makes everything after it an operand. Names are matched whole.
CommandLine ParseCommandLine(const std::vector<std::string>& args,
                             std::span<const OptionRule> known);

}  // namespace oribi2
