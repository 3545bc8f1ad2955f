// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

#include "decoding/frame_verdict.h"

namespace oribi2 {

// Writes the frame listing to a stream as frames are judged: CSV with a header line, or JSON
// Lines. Lines are gathered into blocks, or with `flush_each_line` (a live session) each goes
// out and is flushed at once.
class FrameLister : public FrameListener {
 public:
  FrameLister(std::ostream& out, bool jsonl, bool flush_each_line);
  ~FrameLister() override;
  FrameLister(const FrameLister&) = delete;
  FrameLister& operator=(const FrameLister&) = delete;

  // The frames from now on belong to `log`, named by its bytes as given.
  void StartLog(std::string_view log);
  void FrameJudged(const FrameReport& frame) override;
  // Writes the lines held.
  void Flush();

 private:
  std::ostream& out_;
  bool jsonl_;
  bool flush_each_line_;
  std::string log_;  // as a CSV field or a JSON string
  std::string block_;
};

}  // namespace oribi2
