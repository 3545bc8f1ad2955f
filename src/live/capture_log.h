// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "decoding/time_source.h"

namespace oribi2 {

// The capture file's name for a source received from `start` on: the source's name with every
// character other than a letter, digit or "-" made "-" (so that a host's dots do not cut the
// names of the outputs), those before the first letter or digit left out (a name beginning
// with "-" reads as an option), "_", the UTC start as 20261213T143000Z, and ".kss".
std::string CaptureFileName(std::string_view source_name, TimePoint start);

// The capture's KISS bytes that stamp the frame after them with its reception time: FEND, a
// command-9 frame of the UTC milliseconds as 8 bytes big-endian (escaped), FEND.
void AppendReceptionStamp(std::vector<std::uint8_t>& out, TimePoint time);

// A capture file: bytes written as they are given, never over an existing file, forced to disk
// at least every 2 s and when closed. The periodic flush to disk runs on a thread of its own, so
// that a slow disk never holds up the caller. Bytes that cannot be written (disk full, folder gone,
// no access) are held in memory, in order, and written as soon as writing works again; nothing
// given is ever dropped: held bytes beyond a limit, and all still held when it is closed, go to
// a rescue capture of the same name in the first writable rescue folder, cut only between a
// stamp-and-frame pair and the next, so that the capture and the rescue capture each read as a
// log and together hold every frame whole.
class CaptureLog {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::seconds kSyncInterval{2};
  static constexpr std::chrono::seconds kRetryInterval{1};
  static constexpr std::size_t kRescueLimit = std::size_t{64} << 20;

  struct Rescue {
    std::vector<std::filesystem::path> folders;  // tried in order, each made when missing
    std::size_t limit = kRescueLimit;            // bytes held before the oldest are rescued
  };

  // The file is created at once in `folder` as CaptureFileName; when a file of that name is
  // there, "-2", "-3"... go before ".kss". Creating fails like writing: the bytes are held.
  CaptureLog(std::filesystem::path folder, std::string_view source_name, TimePoint start,
             Rescue rescue, Clock::time_point now = Clock::now());
  ~CaptureLog();
  CaptureLog(const CaptureLog&) = delete;
  CaptureLog& operator=(const CaptureLog&) = delete;

  // The file written, or to be written once it can be created.
  const std::filesystem::path& Path() const { return path_; }

  // `pair_starts` are the offsets in `bytes` where a reception stamp begins: the only places
  // a rescue may cut.
  void Write(std::span<const std::uint8_t> bytes, std::span<const std::size_t> pair_starts = {});
  // Call often: retries held bytes (at most once a second) and forces the file to disk every
  // kSyncInterval.
  void Tick(Clock::time_point now = Clock::now());
  // Writes what it can, forces it to disk and closes the file for good; bytes it could not
  // write stay in HeldBytes(). A capture that received nothing is removed.
  void Close();

  // Why the last write failed; none while everything given is in the file.
  const std::error_code& Error() const { return error_; }
  std::size_t HeldBytes() const { return held_.size(); }
  std::int64_t BytesWritten() const { return written_; }
  // The rescue capture, once bytes went to it, and how many of the received bytes it holds.
  const std::optional<std::filesystem::path>& RescuePath() const { return rescue_path_; }
  std::int64_t BytesRescued() const { return rescued_; }

 private:
  void NoteWritten(std::size_t done);
  void RescueBeyondLimit();
  // Moves the held bytes before stream offset `cut` to the rescue capture; false when no
  // rescue folder took them.
  bool RescueUpTo(std::int64_t cut);
  // Writes `data` (whose offsets `starts` begin pairs) to the rescue capture, going on in the
  // next folder when one fails; the length of the start of `data` now safely rescued.
  std::size_t WriteRescue(std::span<const std::uint8_t> data,
                          const std::vector<std::size_t>& starts);
  void TryCreate();
  void TryWriteHeld();
  // Asks the flushing thread to force the file to disk; checks that the file is still there.
  void Sync();
  void StopSyncing();
  void CloseFile();
  void SyncLoop();

  std::filesystem::path folder_;
  std::string name_;
  std::filesystem::path path_;
  int fd_ = -1;
  std::vector<std::uint8_t> held_;
  std::error_code error_;
  std::int64_t written_ = 0;
  // Stream offset of held_'s first byte; offsets of the pairs that begin in held_.
  std::int64_t consumed_ = 0;
  std::deque<std::int64_t> pair_starts_;
  // The written bytes of the pair held_ goes on with, so that a rescue holds it whole; empty
  // when they are not known.
  std::vector<std::uint8_t> pair_head_;
  bool head_known_ = true;
  // A pair begun in the file went whole to the rescue: the file's fragment must not run on.
  bool spoil_pending_ = false;
  Rescue rescue_;
  std::size_t rescue_folder_ = 0;
  int rescue_fd_ = -1;
  std::optional<std::filesystem::path> rescue_path_;
  std::int64_t rescued_ = 0;
  bool unsynced_ = false;
  bool closed_ = false;
  Clock::time_point last_sync_;
  Clock::time_point last_retry_;

  // The flushing thread: started with the file, stopped before it is closed.
  std::thread syncer_;
  std::mutex sync_mutex_;
  std::condition_variable sync_wanted_;
  bool sync_requested_ = false;
  bool stop_syncing_ = false;
  std::error_code sync_error_;
};

}  // namespace oribi2
