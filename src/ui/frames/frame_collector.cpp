// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/frames/frame_collector.h"

#include <system_error>
#include <utility>

namespace oribi2::ui {

// Clearing `told_` makes the next frame or log call `tell_` again. The exchange leaves `held_`
// empty, new_sources included, while `source_numbers_` keeps every number already given.
CollectedFrames FrameCollector::Take() {
  const std::lock_guard lock(mutex_);
  told_ = false;
  return std::exchange(held_, {});
}

void FrameCollector::StartBatch() {
  const std::lock_guard lock(mutex_);
  // The sources stay numbered: the window keeps their names.
  held_.logs.clear();
  held_.frames.clear();
  held_.long_frames.clear();
  frames_ = 0;
}

void FrameCollector::LogStarting(std::size_t index, std::size_t /*count*/,
                                 const std::filesystem::path& log) {
  FrameLog entry;
  entry.path = log;
  entry.identity = IdentityOf(log);
  std::error_code error;
  const auto size = std::filesystem::file_size(log, error);
  // A size of -1 marks a file whose size could not be read.
  entry.size = error ? -1 : static_cast<std::int64_t>(size);
  entry.modified = std::filesystem::last_write_time(log, error);
  {
    const std::lock_guard lock(mutex_);
    // A run's first log restarts the batch's frame places, so `first_frame` counts from 0 again.
    if (index == 0) frames_ = 0;
    entry.first_frame = frames_;
    held_.logs.push_back(std::move(entry));
    // Only the first item held since the last Take() calls `tell_`; later ones ride along with it.
    if (std::exchange(told_, true)) return;
  }
  if (tell_) tell_();
}

void FrameCollector::FrameJudged(const FrameReport& frame) {
  // The address is worked out before the lock is taken, which keeps the time under the lock short.
  std::string source = FrameSourceAddress(frame.bytes, frame.length);
  std::unique_lock lock(mutex_);
  FrameEntry entry;
  entry.offset = frame.offset;
  entry.verdict = frame.verdict;
  entry.record = static_cast<std::uint32_t>(frame.record);
  // A length of 0xFFFFFFFF or more does not fit the field. The marker is stored instead, and the
  // true length is recorded in long_frames under this frame's place `frames_`.
  if (frame.length >= FrameEntry::kLengthBeyond) {
    entry.length = FrameEntry::kLengthBeyond;
    held_.long_frames.emplace_back(frames_, frame.length);
  } else {
    entry.length = static_cast<std::uint32_t>(frame.length);
  }
  if (!source.empty()) {
    // Numbers start at 1 in the order sources are first seen, leaving 0 for "none". Only a new
    // source is queued in new_sources.
    const auto [it, added] = source_numbers_.try_emplace(
        std::move(source), static_cast<std::uint32_t>(source_numbers_.size() + 1));
    if (added) held_.new_sources.push_back(it->first);
    entry.source = it->second;
  }
  held_.frames.push_back(entry);
  ++frames_;
  if (std::exchange(told_, true)) return;
  // Outside the lock: on the window's thread the call takes the frames at once.
  lock.unlock();
  if (tell_) tell_();
}

}  // namespace oribi2::ui
