// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The batch's former name, for the window until it moves to batch/batch.h.
#include "batch/batch.h"

namespace oribi2 {

using LogDecoder = Batch;

}  // namespace oribi2
