// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "share/outbox.h"
#include "share/sids_form.h"

namespace oribi2 {

// The delays of sharing; tests make them short.
struct ShareTiming {
  std::chrono::milliseconds first_retry{1000};   // after the first failure, doubling...
  std::chrono::milliseconds longest_retry{300000};  // ...up to this
  std::chrono::milliseconds sync_interval{2000};  // new frames reach the disk at least this often
  std::chrono::milliseconds answer_limit{30000};  // a POST unanswered this long has failed
};

struct ShareServerOptions {
  std::string url;
  std::filesystem::path outbox_folder;
  std::optional<std::filesystem::path> ca_file;
  StationSettings station;
  ShareTiming timing;
};

// How sharing with one server stands.
struct ShareCounts {
  std::int64_t waiting = 0;   // in the outbox or on their way to it
  std::int64_t accepted = 0;  // this run
  std::int64_t refused = 0;   // this run
  std::int64_t already_accepted = 0;  // offered again after an earlier run had them accepted
  std::int64_t not_stored = 0;        // could not be written to the outbox: not shared
  std::string last_failure;           // why the last POST that failed did, "" when none did
};

// Something sharing did that a front end shows as it happens.
struct ShareEvent {
  enum class Kind {
    kFailing,       // a POST failed (`text`); the frame is tried again in `retry_in`
    kReachedAgain,  // after failures, the server accepted a frame
    kRefused,       // the server refused the frame stamped `millis`: `text`
    kNotStored,     // a frame could not be written to the outbox: `text`
  };
  Kind kind = Kind::kFailing;
  std::string text;
  std::chrono::milliseconds retry_in{0};
  std::int64_t millis = 0;
};

// Shares frames with one SiDS server on a thread of its own, so that a slow or absent server
// never holds up the caller: Offer only hands the frame over. The thread writes each frame to
// the server's outbox first (forced to disk at least every sync interval, and before it is
// sent), then POSTs the outbox's frames in order, the oldest first, those an earlier run left
// included. Accepted or refused, a frame leaves the outbox; any other outcome tries it again
// after a delay that doubles from the first retry to the longest.
class ShareServer {
 public:
  // Opens the outbox and starts the thread; Problem() says why it could not.
  explicit ShareServer(ShareServerOptions options);
  ~ShareServer();
  ShareServer(const ShareServer&) = delete;
  ShareServer& operator=(const ShareServer&) = delete;

  // The outbox could not be opened ("in use by another program"): nothing is shared.
  const std::string& Problem() const { return problem_; }
  const std::string& Url() const { return options_.url; }

  // From any thread: the frame joins the queue, and the call returns.
  void Offer(SharedFrame frame);
  // Waits until nothing is waiting, or `limit` has passed; true when nothing is.
  bool WaitUntilDone(std::chrono::milliseconds limit);
  // Ends the thread: a POST under way is dropped (its frame stays waiting), every frame
  // offered is written to the outbox, and the outbox to disk.
  void Stop();

  ShareCounts Counts() const;
  // Events since the last call, oldest first.
  std::vector<ShareEvent> TakeEvents();

 private:
  void Run();
  // Moves the offered frames into the outbox; under no lock.
  void Store(std::vector<SharedFrame>& frames);
  void Note(ShareEvent event);

  ShareServerOptions options_;
  std::string problem_;
  std::unique_ptr<Outbox> outbox_;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<SharedFrame> offered_;
  ShareCounts counts_;
  std::vector<ShareEvent> events_;
  bool stopping_ = false;
  std::atomic<bool> abandon_{false};
  std::thread thread_;
};

}  // namespace oribi2
