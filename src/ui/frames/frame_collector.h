// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "batch/batch.h"
#include "decoding/frame_verdict.h"
#include "platform/file_identity.h"

namespace oribi2::ui {

// One frame as the Frames view keeps it: a few bytes, never its contents, which are read back
// from its log when it is shown. Its log and its number in the log follow from its place.
struct FrameEntry {
  std::int64_t offset = 0;
  std::uint32_t length = 0;  // kLengthBeyond: in the collection's table of long frames
  std::uint32_t record = 0;  // 0: none
  std::uint32_t source = 0;  // into the collection's sources; 0: none
  FrameVerdict verdict = FrameVerdict::kMalformed;
  static constexpr std::uint32_t kLengthBeyond = 0xFFFFFFFF;
};

// A log whose frames follow, as the decoding thread found it when its run started: what tells,
// later, whether it is still the same file.
struct FrameLog {
  std::filesystem::path path;
  std::optional<FileIdentity> identity;  // none: its bytes are not read back (a live session)
  std::int64_t size = 0;
  std::filesystem::file_time_type modified;
  std::int64_t first_frame = 0;  // the place of its first frame in the batch, from 0
};

// What the decoding thread handed over since it was last taken.
struct CollectedFrames {
  std::vector<FrameLog> logs;
  std::vector<FrameEntry> frames;
  std::vector<std::string> new_sources;  // the sources numbered from the last one known on
  std::vector<std::pair<std::int64_t, std::int64_t>> long_frames;  // place, length
};

// Collects the batch's frames on the thread that decodes (logs and live sessions alike) and
// hands them to the window's thread in batches: the first frame held calls `tell`, which
// queues a Take() on the window's thread; frames that follow before it runs go with it.
class FrameCollector : public FrameListener, public DecodeRunListener {
 public:
  explicit FrameCollector(std::function<void()> tell) : tell_(std::move(tell)) {}

  // The window's thread: what arrived since the last call.
  CollectedFrames Take();
  // The window's thread, as a new batch starts: what is held belongs to the last one.
  void StartBatch();

  // The decoding thread.
  void FrameJudged(const FrameReport& frame) override;
  void LogStarting(std::size_t index, std::size_t count,
                   const std::filesystem::path& log) override;
  void RunStarted() override {}
  void FrameDone() override {}
  void RunFinished(std::int64_t /*record_count*/) override {}

 private:
  std::function<void()> tell_;
  std::mutex mutex_;
  CollectedFrames held_;
  bool told_ = false;
  std::int64_t frames_ = 0;  // of the batch
  std::unordered_map<std::string, std::uint32_t> source_numbers_;
};

}  // namespace oribi2::ui
