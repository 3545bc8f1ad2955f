// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Its former place, for the window until it includes platform/interrupt_cleanup.h.
#include "platform/interrupt_cleanup.h"
