// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/local_time.h"

namespace oribi2 {

// The reentrant forms fill the caller's `tm` rather than a shared one, and they report failure
// differently.
bool LocalTimeFields(std::time_t t, std::tm& tm) {
#ifdef _WIN32
  return localtime_s(&tm, &t) == 0;
#else
  return localtime_r(&t, &tm) != nullptr;
#endif
}

}  // namespace oribi2
