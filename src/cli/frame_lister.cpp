// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/frame_lister.h"

#include <ostream>

#include "exports/frame_listing.h"

namespace oribi2 {
namespace {
// Lines written at once when they need not go out one by one.
constexpr std::size_t kBlockSize = 1 << 16;
}  // namespace

FrameLister::FrameLister(std::ostream& out, bool jsonl, bool flush_each_line)
    : out_(out), jsonl_(jsonl), flush_each_line_(flush_each_line) {
  // The CSV header is flushed at once, so it reaches the stream even when no frame ever follows;
  // JSON Lines has no header.
  if (!jsonl_) {
    block_ += kFrameListingHeader;
    block_.push_back('\n');
    Flush();
  }
}

FrameLister::~FrameLister() = default;

void FrameLister::StartLog(std::string_view log) {
  log_ = jsonl_ ? FrameListingLogJson(log) : FrameListingLogField(log);
}

void FrameLister::FrameJudged(const FrameReport& frame) {
  if (jsonl_) {
    AppendFrameJsonLine(block_, log_, frame);
  } else {
    AppendFrameCsvLine(block_, log_, frame);
  }
  // Without flush_each_line, lines gather until the block holds at least 1 << 16 = 65536 bytes.
  if (flush_each_line_ || block_.size() >= kBlockSize) Flush();
}

void FrameLister::Flush() {
  // Once the stream has failed, held lines are dropped, not written; the block is cleared either
  // way, so it cannot grow without bound.
  if (out_.good()) out_.write(block_.data(), static_cast<std::streamsize>(block_.size()));
  block_.clear();
  if (flush_each_line_) out_.flush();
}

}  // namespace oribi2
