// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "decoding/byte_source.h"
#include "decoding/frame_readers.h"

namespace oribi2 {

inline constexpr std::uint8_t kFend = 0xC0;
inline constexpr std::uint8_t kFesc = 0xDB;
inline constexpr std::uint8_t kTfend = 0xDC;
inline constexpr std::uint8_t kTfesc = 0xDD;

enum class FrameStatus {
  kComplete,  // a frame ended by a FEND fills the buffer from position 1
  kCutOff,    // the end of the stream came before the frame's closing FEND
  kSkipped,   // no frame: only FENDs were left before the end of the stream
};

// Splits a KISS byte stream into frames. Every FEND ends the frame in progress; every non-empty
// run of bytes between two FENDs is a frame, the bytes before the first FEND included; a run of
// FENDs makes no frame. The frame is unescaped into FrameBuffer by position (position 1 is the
// KISS command byte). Bytes beyond position 512 are dropped. The buffer is never cleared, so
// only positions 1 to FrameLength() belong to the frame read last.
class KissReader {
 public:
  // Reads bytes up to and including the next frame's closing FEND, one at a time, with no
  // look-ahead. Allocates nothing.
  FrameStatus ReadFrame(ByteSource& file);

  // The same reading for bytes that arrive in pieces of any size (a socket, a serial line): a
  // frame may be split anywhere, an escape included, and reads exactly as from the whole stream.
  // Reads from `p` towards `end`; true when a frame's closing FEND was read (the frame is then
  // in the buffer as kComplete would leave it, and `p` points just after the FEND); false when
  // the piece is used up, a frame in progress going on with the next piece. `offset` is the
  // stream offset of `*p`. Allocates nothing.
  bool ReadPiece(const std::uint8_t*& p, const std::uint8_t* end, std::int64_t offset);
  // A frame has begun and its closing FEND has not been read yet.
  bool InFrame() const { return in_frame_; }

  const FrameBytes& FrameBuffer() const { return frame_buffer_; }
  // Positions of the frame read last (data bytes, its closing FEND not counted), even beyond
  // the 512 kept in the buffer.
  std::int64_t FramePos() const { return frame_pos_; }
  // Positions of the frame read last that the buffer holds.
  int FrameLength() const {
    return frame_pos_ < kFrameBufferSize ? static_cast<int>(frame_pos_) : kFrameBufferSize;
  }
  // The frame read last broke the escape rules (FESC not followed by TFEND or TFESC).
  bool Malformed() const { return malformed_; }
  // Offset in the stream of the first byte of the frame read last, after its opening FEND.
  std::int64_t FrameStart() const { return frame_start_; }
  bool EscapePending() const { return escape_pending_; }
  int LastByte() const { return last_byte_; }

  void ClearEscapePending() { escape_pending_ = false; }

 private:
  // The stream ended: the frame in progress, if any, is cut off.
  FrameStatus EndOfStream();
  void Publish(std::int64_t pos, std::int64_t start, bool malformed);

  // The frame being read; what the accessors show changes only when it ends.
  std::int64_t pos_ = 0;
  std::int64_t start_ = 0;
  bool in_frame_ = false;
  bool frame_malformed_ = false;

  FrameBytes frame_buffer_{};
  std::int64_t frame_pos_ = 0;
  std::int64_t frame_start_ = 0;
  bool escape_pending_ = false;
  bool malformed_ = false;
  int last_byte_ = 0;
};

}  // namespace oribi2
