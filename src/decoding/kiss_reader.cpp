#include "decoding/kiss_reader.h"

namespace oribi2 {

FrameStatus KissReader::ReadFrame(ByteSource& file) {
  frame_pos_ = 0;
  malformed_ = false;
  bool in_frame = false;  // a byte other than FEND has been read since the last FEND
  for (;;) {
    const int byte = file.Next();
    if (byte < 0) {
      if (escape_pending_) malformed_ = true;
      return in_frame ? FrameStatus::CutOff : FrameStatus::Skipped;
    }
    last_byte_ = byte;
    if (byte == kFend) {
      if (escape_pending_) {
        // FESC right before the closing FEND: the escaped byte is missing.
        malformed_ = true;
        escape_pending_ = false;
      }
      if (!in_frame) continue;
      // The closing FEND sits after the last data byte when there is room; it is not counted.
      if (frame_pos_ < kFrameBufferSize)
        frame_buffer_[static_cast<std::size_t>(frame_pos_)] = kFend;
      return FrameStatus::Complete;
    }
    in_frame = true;
    if (escape_pending_) {
      escape_pending_ = false;
      if (byte == kTfend) {
        Store(kFend);
      } else if (byte == kTfesc) {
        Store(kFesc);
      } else {
        malformed_ = true;
        Store(static_cast<std::uint8_t>(byte));
      }
    } else if (byte == kFesc) {
      escape_pending_ = true;
    } else {
      Store(static_cast<std::uint8_t>(byte));
    }
  }
}

}  // namespace oribi2
