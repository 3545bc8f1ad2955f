// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/capture_log.h"

#include <cerrno>
#include <charconv>
#include <utility>

#include "decoding/kiss_reader.h"
#include "decoding/utc_text.h"
#include "platform/files.h"


namespace oribi2 {

namespace {

void AppendNumber(std::string& out, std::int64_t value, int width) {
  char digits[24];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  for (auto n = end - digits; n < width; ++n) out += '0';
  out.append(digits, end);
}

std::error_code LastError() { return {errno, std::generic_category()}; }

}  // namespace

std::string CaptureFileName(std::string_view source_name, TimePoint start) {
  std::string name;
  for (const char c : source_name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    name += plain || c == '-' ? c : '-';
  }
  name += '_';
  name += UtcText(start.time_since_epoch().count(), UtcForm::kCompact);
  name += ".kss";
  return name;
}

void AppendReceptionStamp(std::vector<std::uint8_t>& out, TimePoint time) {
  const auto millis = static_cast<std::uint64_t>(time.time_since_epoch().count());
  out.push_back(kFend);
  out.push_back(9);
  for (int shift = 56; shift >= 0; shift -= 8) {
    const auto byte = static_cast<std::uint8_t>(millis >> shift);
    if (byte == kFend) {
      out.insert(out.end(), {kFesc, kTfend});
    } else if (byte == kFesc) {
      out.insert(out.end(), {kFesc, kTfesc});
    } else {
      out.push_back(byte);
    }
  }
  out.push_back(kFend);
}

CaptureLog::CaptureLog(std::filesystem::path folder, std::string_view source_name,
                       TimePoint start, Clock::time_point now)
    : folder_(std::move(folder)),
      name_(CaptureFileName(source_name, start)),
      path_(folder_ / name_),
      last_sync_(now),
      last_retry_(now) {
  TryCreate();
}

CaptureLog::~CaptureLog() { Close(); }

void CaptureLog::TryCreate() {
  const std::string stem = name_.substr(0, name_.size() - 4);
  for (int n = 1; n < 1000; ++n) {
    std::filesystem::path candidate = folder_ / name_;
    if (n > 1) {
      std::string numbered = stem + "-";
      AppendNumber(numbered, n, 1);
      candidate = folder_ / (numbered + ".kss");
    }
    errno = 0;
    fd_ = OpenNewDescriptor(candidate);
    if (fd_ >= 0) {
      path_ = candidate;
      error_.clear();
      stop_syncing_ = false;
      syncer_ = std::thread([this] { SyncLoop(); });
      return;
    }
    if (errno != EEXIST) break;
  }
  error_ = LastError();
}

void CaptureLog::TryWriteHeld() {
  if (fd_ < 0) TryCreate();
  if (fd_ < 0) return;
  std::size_t done = 0;
  while (done < held_.size()) {
    errno = 0;
    const long n = WriteDescriptor(fd_, held_.data() + done, held_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error_ = n < 0 ? LastError() : std::make_error_code(std::errc::no_space_on_device);
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (done == held_.size()) {
    held_.clear();
    error_.clear();
  } else {
    held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(done));
  }
  if (done > 0) unsynced_ = true;
  written_ += static_cast<std::int64_t>(done);
}

void CaptureLog::Write(std::span<const std::uint8_t> bytes) {
  if (closed_) return;
  held_.insert(held_.end(), bytes.begin(), bytes.end());
  // While failing, retries wait for Tick: a full disk is not asked again for every frame.
  if (!error_) TryWriteHeld();
}

void CaptureLog::SyncLoop() {
  std::unique_lock lock(sync_mutex_);
  for (;;) {
    sync_wanted_.wait(lock, [&] { return sync_requested_ || stop_syncing_; });
    if (stop_syncing_) return;
    sync_requested_ = false;
    lock.unlock();
    const bool ok = SyncDescriptor(fd_) == 0;
    const std::error_code error = ok ? std::error_code() : LastError();
    lock.lock();
    if (!ok) sync_error_ = error;
  }
}

void CaptureLog::StopSyncing() {
  if (!syncer_.joinable()) return;
  {
    std::lock_guard lock(sync_mutex_);
    stop_syncing_ = true;
  }
  sync_wanted_.notify_one();
  syncer_.join();
}

void CaptureLog::CloseFile() {
  StopSyncing();
  CloseDescriptor(fd_);
  fd_ = -1;
}

void CaptureLog::Sync() {
  if (fd_ < 0) return;
  {
    std::lock_guard lock(sync_mutex_);
    if (sync_error_) error_ = std::exchange(sync_error_, {});
    if (unsynced_) sync_requested_ = true;
  }
  if (unsynced_) sync_wanted_.notify_one();
  unsynced_ = false;
  if (!StillThere(fd_, path_)) {
    // Its folder was removed or renamed: what follows goes to a new file once it can be made.
    CloseFile();
    error_ = std::make_error_code(std::errc::no_such_file_or_directory);
  }
}

void CaptureLog::Tick(Clock::time_point now) {
  if (closed_) return;
  if ((error_ || !held_.empty()) && now - last_retry_ >= kRetryInterval) {
    last_retry_ = now;
    TryWriteHeld();
  }
  if (now - last_sync_ >= kSyncInterval) {
    last_sync_ = now;
    Sync();
  }
}

void CaptureLog::Close() {
  if (closed_) return;
  closed_ = true;
  if (!held_.empty()) TryWriteHeld();
  if (fd_ < 0) return;
  StopSyncing();
  // The last flush waits for the disk: the capture is complete once Close returns.
  if (SyncDescriptor(fd_) != 0) error_ = LastError();
  const bool empty = written_ == 0 && held_.empty() && StillThere(fd_, path_);
  CloseFile();
  // A session that received nothing leaves no file behind.
  if (empty) {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
}

}  // namespace oribi2
