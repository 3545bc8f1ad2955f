// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "limits/limits.h"

namespace oribi2 {

// A limits file's problem in words, for standard error and the status line: "FILE:LINE:COLUMN:
// what is wrong". Names from the file are shown escaped, as one printable line.
std::string LimitsProblemText(const LimitsProblem& problem);

}  // namespace oribi2
