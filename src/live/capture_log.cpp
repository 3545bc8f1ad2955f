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

// Frames are at most a few hundred bytes: a longer pair in progress is no beacon to keep whole.
constexpr std::size_t kHeadLimit = std::size_t{1} << 16;

// An escape right before a FEND spoils the frame in progress.
constexpr std::uint8_t kSpoil[] = {kFesc, kFend};

// Writes all of `data` to `fd`; the bytes written before a failure.
std::size_t WriteAll(int fd, std::span<const std::uint8_t> data, std::error_code& error) {
  std::size_t done = 0;
  while (done < data.size()) {
    errno = 0;
    const long n = WriteDescriptor(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? LastError() : std::make_error_code(std::errc::no_space_on_device);
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  return done;
}

// A new file named `name` in `folder`, or "-2", "-3"... before ".kss"; -1 on failure.
int OpenNumbered(const std::filesystem::path& folder, const std::string& name,
                 std::filesystem::path& path) {
  const std::string stem = name.substr(0, name.size() - 4);
  for (int n = 1; n < 1000; ++n) {
    std::filesystem::path candidate = folder / name;
    if (n > 1) {
      std::string numbered = stem + "-";
      AppendNumber(numbered, n, 1);
      candidate = folder / (numbered + ".kss");
    }
    errno = 0;
    const int fd = OpenNewDescriptor(candidate);
    if (fd >= 0) {
      path = candidate;
      return fd;
    }
    if (errno != EEXIST) break;
  }
  return -1;
}

}  // namespace

std::string CaptureFileName(std::string_view source_name, TimePoint start) {
  std::string name;
  for (const char c : source_name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    // A name that begins with '-' would be taken for an option by the tools that read it.
    if (name.empty() && !plain) continue;
    name += plain ? c : '-';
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
                       TimePoint start, Rescue rescue, Clock::time_point now)
    : folder_(std::move(folder)),
      name_(CaptureFileName(source_name, start)),
      path_(folder_ / name_),
      rescue_(std::move(rescue)),
      last_sync_(now),
      last_retry_(now) {
  TryCreate();
}

CaptureLog::~CaptureLog() { Close(); }

void CaptureLog::TryCreate() {
  fd_ = OpenNumbered(folder_, name_, path_);
  if (fd_ < 0) {
    error_ = LastError();
    return;
  }
  error_.clear();
  // A new file holds no fragment to spoil.
  spoil_pending_ = false;
  stop_syncing_ = false;
  syncer_ = std::thread([this] { SyncLoop(); });
}

void CaptureLog::NoteWritten(std::size_t done) {
  const std::int64_t end = consumed_ + static_cast<std::int64_t>(done);
  std::optional<std::int64_t> last_start;
  while (!pair_starts_.empty() && pair_starts_.front() <= end) {
    last_start = pair_starts_.front();
    pair_starts_.pop_front();
  }
  const auto from = held_.begin() + static_cast<std::ptrdiff_t>(
                                        last_start ? *last_start - consumed_ : 0);
  if (last_start) {
    pair_head_.clear();
    head_known_ = true;
  }
  const auto to = held_.begin() + static_cast<std::ptrdiff_t>(done);
  if (head_known_ && pair_head_.size() + static_cast<std::size_t>(to - from) <= kHeadLimit) {
    pair_head_.insert(pair_head_.end(), from, to);
  } else {
    pair_head_.clear();
    head_known_ = false;
  }
  consumed_ = end;
}

void CaptureLog::TryWriteHeld() {
  if (fd_ < 0) TryCreate();
  if (fd_ < 0) return;
  if (spoil_pending_) {
    if (WriteAll(fd_, kSpoil, error_) < sizeof kSpoil) return;
    spoil_pending_ = false;
    written_ += static_cast<std::int64_t>(sizeof kSpoil);
  }
  const std::size_t done = WriteAll(fd_, held_, error_);
  NoteWritten(done);
  if (done == held_.size()) {
    held_.clear();
    error_.clear();
  } else {
    held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(done));
  }
  if (done > 0) unsynced_ = true;
  written_ += static_cast<std::int64_t>(done);
}

void CaptureLog::Write(std::span<const std::uint8_t> bytes, std::span<const std::size_t> pair_starts) {
  if (closed_) return;
  const std::int64_t base = consumed_ + static_cast<std::int64_t>(held_.size());
  for (const std::size_t start : pair_starts) {
    pair_starts_.push_back(base + static_cast<std::int64_t>(start));
  }
  held_.insert(held_.end(), bytes.begin(), bytes.end());
  // While failing, retries wait for Tick: a full disk is not asked again for every frame.
  if (!error_) TryWriteHeld();
  RescueBeyondLimit();
}

void CaptureLog::RescueBeyondLimit() {
  if (held_.size() <= rescue_.limit) return;
  // The oldest held bytes go, up to the first pair that leaves no more than the limit held, or
  // up to the last pair when even that one is longer.
  const std::int64_t target =
      consumed_ + static_cast<std::int64_t>(held_.size() - rescue_.limit);
  std::optional<std::int64_t> cut;
  for (const std::int64_t start : pair_starts_) {
    if (start <= consumed_) continue;
    cut = start;
    if (start >= target) break;
  }
  if (cut) RescueUpTo(*cut);
}

bool CaptureLog::RescueUpTo(std::int64_t cut) {
  const auto count = static_cast<std::size_t>(cut - consumed_);
  if (count == 0) return true;
  // The pair in progress, begun in the capture, goes whole to the rescue.
  std::vector<std::uint8_t> data;
  const std::size_t head = head_known_ ? pair_head_.size() : 0;
  data.reserve(head + count);
  data.insert(data.end(), pair_head_.begin(), pair_head_.begin() + static_cast<std::ptrdiff_t>(head));
  data.insert(data.end(), held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(count));
  std::vector<std::size_t> starts{0};
  for (const std::int64_t start : pair_starts_) {
    if (start >= cut) break;
    if (start > consumed_) starts.push_back(head + static_cast<std::size_t>(start - consumed_));
  }
  const std::size_t saved = WriteRescue(data, starts);
  if (saved <= head) return false;
  const std::size_t moved = saved - head;
  held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(moved));
  while (!pair_starts_.empty() && pair_starts_.front() < consumed_ + static_cast<std::int64_t>(moved)) {
    pair_starts_.pop_front();
  }
  if (head > 0 && fd_ >= 0) spoil_pending_ = true;
  consumed_ += static_cast<std::int64_t>(moved);
  pair_head_.clear();
  head_known_ = true;
  rescued_ += static_cast<std::int64_t>(moved);
  return moved == count;
}

std::size_t CaptureLog::WriteRescue(std::span<const std::uint8_t> data,
                                    const std::vector<std::size_t>& starts) {
  std::size_t from = 0;
  while (rescue_folder_ < rescue_.folders.size()) {
    if (rescue_fd_ < 0) {
      const std::filesystem::path& folder = rescue_.folders[rescue_folder_];
      std::error_code ignored;
      std::filesystem::create_directories(folder, ignored);
      std::filesystem::path path;
      rescue_fd_ = OpenNumbered(folder, name_, path);
      if (rescue_fd_ < 0) {
        ++rescue_folder_;
        continue;
      }
      rescue_path_ = path;
    }
    std::error_code error;
    const std::size_t done = WriteAll(rescue_fd_, data.subspan(from), error);
    if (done == data.size() - from && SyncDescriptor(rescue_fd_) == 0) return data.size();
    // What this file holds ends inside a pair, which the next folder's file starts again.
    std::size_t safe = from;
    for (const std::size_t start : starts) {
      if (start <= from + done) safe = start > safe ? start : safe;
    }
    if (done == data.size() - from) safe = data.size();  // written, only not forced to disk
    CloseDescriptor(rescue_fd_);
    rescue_fd_ = -1;
    ++rescue_folder_;
    if (safe == data.size()) return safe;
    from = safe;
  }
  return from;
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
    RescueBeyondLimit();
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
  // Nothing received is dropped: what the capture cannot take now goes to the rescue.
  if (!held_.empty()) RescueUpTo(consumed_ + static_cast<std::int64_t>(held_.size()));
  if (rescue_fd_ >= 0) {
    CloseDescriptor(rescue_fd_);
    rescue_fd_ = -1;
  }
  if (fd_ < 0) return;
  if (spoil_pending_ && WriteAll(fd_, kSpoil, error_) == sizeof kSpoil) {
    written_ += static_cast<std::int64_t>(sizeof kSpoil);
  }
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
