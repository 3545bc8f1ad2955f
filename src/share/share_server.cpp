// SPDX-License-Identifier: GPL-3.0-or-later
#include "share/share_server.h"

#include <algorithm>
#include <utility>

#include "share/http_post.h"

namespace oribi2 {

// When the outbox cannot be opened, problem_ says why and no thread starts: Offer then drops
// frames and Stop has nothing to join.
ShareServer::ShareServer(ShareServerOptions options) : options_(std::move(options)) {
  std::string problem;
  outbox_ = Outbox::Open(options_.outbox_folder, problem);
  if (outbox_ == nullptr) {
    problem_ = "outbox " + options_.outbox_folder.string() + ": " + problem;
    return;
  }
  // Frames left waiting by an earlier run count from the start.
  counts_.waiting = static_cast<std::int64_t>(outbox_->Waiting().size());
  // Started last, after outbox_ and the counts are set, since Run uses both.
  thread_ = std::thread([this] { Run(); });
}

ShareServer::~ShareServer() { Stop(); }

void ShareServer::Offer(SharedFrame frame) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // After Stop, or without an outbox, a frame is dropped uncounted.
    if (stopping_ || outbox_ == nullptr) return;
    offered_.push_back(std::move(frame));
    // Counted as waiting before the worker stores it, so WaitUntilDone waits for it too.
    ++counts_.waiting;
  }
  changed_.notify_all();
}

bool ShareServer::WaitUntilDone(std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(mutex_);
  // True only when nothing waits: a stop ends the wait early and then gives false unless the count
  // also reached zero.
  return changed_.wait_for(lock, limit, [&] { return counts_.waiting == 0 || stopping_; }) &&
         counts_.waiting == 0;
}

void ShareServer::Stop() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Set under the mutex so the worker's wait cannot miss it.
    stopping_ = true;
  }
  // Cuts a POST in flight short through the progress callback; the join then waits for Run's final
  // store and sync.
  abandon_ = true;
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

ShareCounts ShareServer::Counts() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return counts_;
}

std::vector<ShareEvent> ShareServer::TakeEvents() {
  const std::lock_guard<std::mutex> lock(mutex_);
  // Hands over the events noted so far and leaves the list empty.
  return std::exchange(events_, {});
}

void ShareServer::Note(ShareEvent event) {
  const std::lock_guard<std::mutex> lock(mutex_);
  events_.push_back(std::move(event));
}

// Called from Run without the mutex held; frames already waiting are skipped without a count,
// while accepted duplicates and failed writes are counted.
void ShareServer::Store(std::vector<SharedFrame>& frames) {
  std::int64_t already = 0;
  std::int64_t not_stored = 0;
  for (const SharedFrame& frame : frames) {
    switch (outbox_->Add(frame)) {
      case Outbox::Added::kWaiting:
        break;
      case Outbox::Added::kAlreadyAccepted:
        ++already;
        break;
      case Outbox::Added::kAlreadyWaiting:
        break;
      case Outbox::Added::kNotStored:
        ++not_stored;
        break;
    }
  }
  // One flush for the batch hands its lines to the system; reaching the disk waits for a later
  // Sync.
  const bool flushed = outbox_->Flush();
  if (not_stored > 0 || !flushed) {
    // One event for the whole batch, however many frames failed.
    Note({ShareEvent::Kind::kNotStored, outbox_->Error().message(), {}, 0});
  }
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    counts_.already_accepted += already;
    counts_.not_stored += not_stored;
    // Recounted from the outbox plus frames offered meanwhile, so duplicates that Add dropped
    // leave the count.
    counts_.waiting = static_cast<std::int64_t>(outbox_->Waiting().size() + offered_.size());
  }
  changed_.notify_all();
}

void ShareServer::Run() {
  using Clock = std::chrono::steady_clock;
  const ShareTiming& timing = options_.timing;
  // Made on this thread, so its libcurl handle and connection are used only here.
  HttpPoster poster(options_.url, options_.ca_file, timing.answer_limit, &abandon_);
  std::chrono::milliseconds delay = timing.first_retry;
  // A default time point lies in the past, so the first frame can go at once.
  Clock::time_point retry_at{};
  Clock::time_point last_sync = Clock::now();
  bool failing = false;
  std::vector<SharedFrame> taken;
  for (;;) {
    bool stopping = false;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // Sleeps while there is nothing to send or the next try is not due; new frames wake it
      // to be stored, and the outbox is forced to disk on time meanwhile.
      for (;;) {
        stopping = stopping_;
        if (stopping || !offered_.empty()) break;
        const Clock::time_point now = Clock::now();
        const bool can_send = !outbox_->Waiting().empty() && now >= retry_at;
        const bool sync_due = outbox_->Unsynced() && now >= last_sync + timing.sync_interval;
        if (can_send || sync_due) break;
        // Sleeps until the earlier of the retry time and the sync deadline, or without limit when
        // neither applies; Offer, Stop and Store notify.
        Clock::time_point until = Clock::time_point::max();
        if (!outbox_->Waiting().empty()) until = retry_at;
        if (outbox_->Unsynced()) until = std::min(until, last_sync + timing.sync_interval);
        if (until == Clock::time_point::max()) {
          changed_.wait(lock);
        } else {
          changed_.wait_until(lock, until);
        }
      }
      // One swap takes every offered frame, so the lock is held only briefly.
      taken.swap(offered_);
    }
    if (!taken.empty()) {
      Store(taken);
      taken.clear();
    }
    // Frames are stored before the stop is checked, so those offered with the stop are kept too.
    if (stopping) break;
    const Clock::time_point now = Clock::now();
    if (outbox_->Unsynced() && now >= last_sync + timing.sync_interval) {
      if (!outbox_->Sync()) Note({ShareEvent::Kind::kNotStored, outbox_->Error().message(), {}, 0});
      last_sync = now;
    }
    if (outbox_->Waiting().empty() || now < retry_at) continue;

    // What is sent has reached the disk first.
    if (outbox_->Unsynced()) {
      if (!outbox_->Sync()) Note({ShareEvent::Kind::kNotStored, outbox_->Error().message(), {}, 0});
      last_sync = Clock::now();
    }
    // A copy, since Resolve pops the entry.
    const SharedFrame frame = outbox_->Waiting().front().frame;
    const PostAnswer answer = poster.Post(SidsForm(options_.station, frame));
    // An abandoned POST leaves the frame waiting, its end unrecorded, for the next run.
    if (abandon_) break;
    if (answer.kind == PostAnswer::Kind::kFailed) {
      // Only the oldest frame is retried, so later ones wait behind it; the delay doubles up to
      // longest_retry, e.g. 1 s first and 5 s longest give waits of 1, 2, 4, 5, 5 s.
      retry_at = Clock::now() + delay;
      Note({ShareEvent::Kind::kFailing, answer.text, delay, frame.millis});
      delay = std::min(delay * 2, timing.longest_retry);
      failing = true;
      const std::lock_guard<std::mutex> lock(mutex_);
      counts_.last_failure = answer.text;
      continue;
    }
    const bool accepted = answer.kind == PostAnswer::Kind::kAccepted;
    const bool noted = outbox_->Resolve(accepted);
    // Any answer from the server, a refusal too, resets the backoff.
    delay = timing.first_retry;
    if (failing) {
      Note({ShareEvent::Kind::kReachedAgain, answer.text, {}, frame.millis});
      failing = false;
    }
    if (!accepted) Note({ShareEvent::Kind::kRefused, answer.text, {}, frame.millis});
    if (!noted) Note({ShareEvent::Kind::kNotStored, outbox_->Error().message(), {}, 0});
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      ++(accepted ? counts_.accepted : counts_.refused);
      counts_.waiting = static_cast<std::int64_t>(outbox_->Waiting().size() + offered_.size());
    }
    changed_.notify_all();
  }
  // Whatever was offered waits in the outbox, on disk, for the next run.
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Frames offered after the last take are stored too, then everything is forced to disk before
    // the thread ends.
    taken.swap(offered_);
  }
  if (!taken.empty()) Store(taken);
  if (!outbox_->Sync()) Note({ShareEvent::Kind::kNotStored, outbox_->Error().message(), {}, 0});
  changed_.notify_all();
}

}  // namespace oribi2
