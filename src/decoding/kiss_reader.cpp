// SPDX-License-Identifier: GPL-3.0-or-later
#include "decoding/kiss_reader.h"

#include <cstring>

namespace oribi2 {

FrameStatus KissReader::ReadFrame(ByteSource& file) {
  for (;;) {
    const std::uint8_t* p = file.Cursor();
    const std::uint8_t* const end = file.BlockEnd();
    if (p == end) {
      if (file.Fill()) continue;
      return EndOfStream();
    }
    const bool complete = ReadPiece(p, end, file.OffsetOf(p));
    file.Consume(p);
    if (complete) return FrameStatus::kComplete;
  }
}

void KissReader::Publish(std::int64_t pos, std::int64_t start, bool malformed) {
  frame_pos_ = pos;
  frame_start_ = start;
  malformed_ = malformed;
  pos_ = 0;
  in_frame_ = false;
  frame_malformed_ = false;
}

FrameStatus KissReader::EndOfStream() {
  const bool cut = in_frame_;
  bool malformed = frame_malformed_;
  if (escape_pending_) malformed = true;
  Publish(pos_, start_, malformed);
  return cut ? FrameStatus::kCutOff : FrameStatus::kSkipped;
}

// The state lives in locals while bytes are read: stores into the byte buffer would otherwise
// make the compiler reload every member after each byte.
bool KissReader::ReadPiece(const std::uint8_t*& cursor, const std::uint8_t* const end,
                           std::int64_t offset) {
  std::uint8_t* const buffer = frame_buffer_.data();
  const std::uint8_t* const piece = cursor;
  const std::uint8_t* p = cursor;
  std::int64_t pos = pos_;
  bool escape = escape_pending_;
  bool malformed = frame_malformed_;
  bool in_frame = in_frame_;  // a byte other than FEND has been read since the last FEND
  std::int64_t start = start_;
  int last = last_byte_;
  auto store = [&](std::uint8_t byte) {
    if (pos < kFrameBufferSize) buffer[pos] = byte;
    ++pos;
  };
  auto offset_of = [&](const std::uint8_t* q) { return offset + (q - piece); };

  while (p != end) {
    if (!escape) {
      // Plain data bytes, the bulk of every frame, are copied in one go.
      const std::uint8_t* run = p;
      while (run != end && *run != kFend && *run != kFesc) ++run;
      if (run != p) {
        if (!in_frame) start = offset_of(p);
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
      escape_pending_ = escape;
      last_byte_ = last;
      Publish(pos, start, malformed);
      cursor = p;
      return true;
    }
    if (!in_frame) start = offset_of(p - 1);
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
  pos_ = pos;
  start_ = start;
  in_frame_ = in_frame;
  frame_malformed_ = malformed;
  escape_pending_ = escape;
  last_byte_ = last;
  cursor = p;
  return false;
}

}  // namespace oribi2
