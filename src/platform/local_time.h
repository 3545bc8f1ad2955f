// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <ctime>

namespace oribi2 {

// `t` in the system's zone, into `tm`; false where the system cannot tell.
bool LocalTimeFields(std::time_t t, std::tm& tm);

}  // namespace oribi2
