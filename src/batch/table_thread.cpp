// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/table_thread.h"

#include <new>
#include <system_error>
#include <utility>

namespace oribi2 {

TableThread::TableThread(const std::filesystem::path& log, char decimal_separator,
                         const BatchLogs& logs)
    : writer_(log, decimal_separator, logs) {
  try {
    // If starting the thread throws, thread_ stays unjoinable, and from then on every Write and
    // Stop takes the single-thread path.
    thread_ = std::thread(&TableThread::Work, this);
  } catch (const std::system_error&) {
    // One thread then: Write() writes at once.
  }
}

// Stop(true) makes Work return before it takes the next block, so any blocks still queued are
// dropped.
TableThread::~TableThread() { Stop(true); }

void TableThread::Write(std::span<const TelemetryRecord> records) {
  if (records.empty()) return;
  if (!thread_.joinable()) {
    writer_.Write(records);
    return;
  }
  {
    const std::lock_guard lock(mutex_);
    // Only the span is queued, not a copy of the records; this is why the caller must keep the
    // records in place.
    blocks_.push_back(records);
  }
  ready_.notify_one();
}

void TableThread::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ready_.wait(lock, [this] { return abandon_ || closing_ || !blocks_.empty(); });
    // A plain closing_ lets the thread drain the queue first; abandon_ ends it even with blocks
    // left.
    if (abandon_ || blocks_.empty()) return;
    const std::span<const TelemetryRecord> block = blocks_.front();
    blocks_.pop_front();
    // The lock is released while writing, so Write can queue further blocks in the meantime.
    lock.unlock();
    try {
      writer_.Write(block);
    } catch (const std::bad_alloc&) {
      // Kept as a flag: keeping the exception itself could need memory.
      lock.lock();
      out_of_memory_ = true;
      return;
    } catch (...) {
      lock.lock();
      failure_ = std::current_exception();
      return;
    }
    lock.lock();
  }
}

void TableThread::Stop(bool abandon) {
  if (!thread_.joinable()) return;
  {
    const std::lock_guard lock(mutex_);
    closing_ = true;
    abandon_ = abandon;
  }
  ready_.notify_one();
  thread_.join();
}

WriteResult TableThread::Finish() {
  Stop(false);
  // Stop(false) has already joined the thread, so these fields are read here without the lock.
  if (out_of_memory_) throw std::bad_alloc();
  // exchange clears failure_, so a second Finish does not rethrow the same exception.
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
  return writer_.Commit();
}

}  // namespace oribi2
