// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <span>
#include <vector>

#include "ui/frames/frame_collector.h"

namespace oribi2::ui {

// A frame's bytes read back from its log, unescaped, its KISS command byte first: at most
// kFrameBufferSize, as acceptance saw them. Empty bytes and a problem when the log is not
// the file it was (another file at its path, or one of another size), cannot be read, or
// holds no such frame any more.
struct FrameBytesBack {
  std::vector<std::uint8_t> bytes;
  QString problem;
};
FrameBytesBack ReadFrameBack(const FrameLog& log, std::int64_t offset, std::int64_t length);

// The frame's AX.25 header with its fields named (destination and source with their SSIDs,
// control, PID), or what the frame is instead; one field a line.
QString FrameHeaderText(std::span<const std::uint8_t> bytes, std::int64_t length);

// The bytes as lines of 16: their place in hex, the bytes in hex, and as text with "." for a
// byte that is not printable ASCII.
QString HexDumpText(std::span<const std::uint8_t> bytes);

}  // namespace oribi2::ui
