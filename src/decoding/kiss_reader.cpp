// SPDX-License-Identifier: GPL-3.0-or-later
#include "decoding/kiss_reader.h"

#include <cstring>

namespace oribi2 {

// The state lives in locals while bytes are read: stores into the byte buffer would otherwise
// make the compiler reload every member after each byte.
FrameStatus KissReader::ReadFrame(ByteSource& file) {
  std::uint8_t* const buffer = frame_buffer_.data();
  std::int64_t pos = 0;
  bool escape = escape_pending_;
  bool malformed = false;
  bool in_frame = false;  // a byte other than FEND has been read since the last FEND
  std::int64_t start = frame_start_;
  int last = last_byte_;
  auto store = [&](std::uint8_t byte) {
    if (pos < kFrameBufferSize) buffer[pos] = byte;
    ++pos;
  };
  auto finish = [&](FrameStatus status) {
    frame_pos_ = pos;
    frame_start_ = start;
    escape_pending_ = escape;
    malformed_ = malformed;
    last_byte_ = last;
    return status;
  };

  for (;;) {
    const std::uint8_t* p = file.Cursor();
    const std::uint8_t* const end = file.BlockEnd();
    if (p == end) {
      if (file.Fill()) continue;
      if (escape) malformed = true;
      return finish(in_frame ? FrameStatus::kCutOff : FrameStatus::kSkipped);
    }
    while (p != end) {
      if (!escape) {
        // Plain data bytes, the bulk of every frame, are copied in one go.
        const std::uint8_t* run = p;
        while (run != end && *run != kFend && *run != kFesc) ++run;
        if (run != p) {
          if (!in_frame) start = file.OffsetOf(p);
          in_frame = true;
          last = run[-1];
          if (pos < kFrameBufferSize) {
            const auto room = static_cast<std::size_t>(kFrameBufferSize - pos);
            const auto n = static_cast<std::size_t>(run - p);
            std::memcpy(buffer + pos, p, n < room ? n : room);
          }
          pos += run - p;
          p = run;
          if (p == end) break;
        }
      }
      const std::uint8_t byte = *p++;
      last = byte;
      if (byte == kFend) {
        if (escape) {
          // FESC right before the closing FEND: the escaped byte is missing.
          malformed = true;
          escape = false;
        }
        if (!in_frame) continue;
        // The closing FEND sits after the last data byte when there is room; not counted.
        if (pos < kFrameBufferSize) buffer[pos] = kFend;
        file.Consume(p);
        return finish(FrameStatus::kComplete);
      }
      if (!in_frame) start = file.OffsetOf(p - 1);
      in_frame = true;
      if (escape) {
        escape = false;
        if (byte == kTfend) {
          store(kFend);
        } else if (byte == kTfesc) {
          store(kFesc);
        } else {
          malformed = true;
          store(byte);
        }
      } else if (byte == kFesc) {
        escape = true;
      } else {
        store(byte);
      }
    }
    file.Consume(p);
  }
}

}  // namespace oribi2
