// SPDX-License-Identifier: GPL-3.0-or-later
#include "decoding/acceptance.h"

namespace oribi2 {

// A count of 8 or more gives 0 at once, so the shift never goes past the width of the int that
// `value` is promoted to.
std::uint8_t ShiftRight(std::uint8_t value, std::int16_t count) {
  if (count <= 0) return value;
  if (count >= 8) return 0;
  return static_cast<std::uint8_t>(value >> count);
}

std::string SourceAddress(const FrameBytes& frame) {
  std::string call;
  // Positions 9 to 14 hold the six call-sign characters, each shifted left one bit as AX.25 stores
  // them; shifting right by one gives back the character.
  for (int pos = 9; pos <= 14; ++pos) {
    call.push_back(static_cast<char>(ShiftRight(frame[static_cast<std::size_t>(pos - 1)], 1)));
  }
  const auto first = call.find_first_not_of(' ');
  if (first == std::string::npos) {
    call.clear();
  } else {
    // Trims spaces at both ends; a field of only spaces becomes empty instead.
    call = call.substr(first, call.find_last_not_of(' ') - first + 1);
  }
  // The SSID sits in bits 1 to 4 of position 15. For example, byte 0x6A masks to 0x0A, which
  // halves to 5 and gives "-5".
  const int ssid = (frame[14] & 0x1E) / 2;
  if (ssid > 0) {
    call += '-';
    if (ssid >= 10) call += '1';  // an SSID has four bits: 15 at most
    // For SSID 12, the line above adds '1' and this one adds '2'.
    call += static_cast<char>('0' + ssid % 10);
  }
  return call;
}

}  // namespace oribi2
