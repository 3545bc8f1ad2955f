// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

namespace oribi2 {

// How a UTC time is written; each form is fixed by where it appears.
enum class UtcForm {
  kIso,       // 2024-03-15T10:21:00.000Z: the analysis table, limit excursions
  kReadable,  // 2024-03-15 10:21:00.000 UTC: the batch tool's live lines
  kCompact,   // 20240315T102100Z, seconds cut off: capture names
};

// `unix_millis` in UTC, computed from the calendar (proleptic Gregorian) without the system's
// zone or locale, for any 64-bit time; a year before 1 gets a "-".
std::string UtcText(std::int64_t unix_millis, UtcForm form);

}  // namespace oribi2
