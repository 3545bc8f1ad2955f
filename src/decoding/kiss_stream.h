// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>

#include "decoding/decoder.h"

namespace oribi2 {

// Decodes a KISS stream that arrives in pieces of any size through the decoder's own reader and
// acceptance: the frames and records are those of the whole stream read at once.
class KissStream {
 public:
  // `decoder` must outlive the stream.
  explicit KissStream(Decoder& decoder) : decoder_(decoder) {}

  // Reads the piece. After each frame it completes has been through acceptance, calls
  // `on_frame(appended)`, appended being true when the frame became a record.
  template <typename OnFrame>
  void Feed(std::span<const std::uint8_t> piece, OnFrame&& on_frame) {
    KissReader& reader = decoder_.Reader();
    const std::uint8_t* p = piece.data();
    const std::uint8_t* const end = p + piece.size();
    while (p != end) {
      const std::uint8_t* const before = p;
      const bool complete = reader.ReadPiece(p, end, offset_);
      offset_ += p - before;
      if (!complete) break;
      on_frame(decoder_.AcceptFrame(FrameStatus::kComplete));
    }
  }

  // Bytes read so far: the stream offset of the next byte.
  std::int64_t Offset() const { return offset_; }
  // A frame has begun and not ended.
  bool InFrame() const { return decoder_.Reader().InFrame(); }

 private:
  Decoder& decoder_;
  std::int64_t offset_ = 0;
};

}  // namespace oribi2
