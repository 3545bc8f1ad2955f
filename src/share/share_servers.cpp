// SPDX-License-Identifier: GPL-3.0-or-later
#include "share/share_servers.h"

#include <utility>

#include "decoding/utc_text.h"
#include "share/outbox.h"

namespace oribi2 {
namespace {

// Below one second the delay reads in milliseconds; from one second on, duration_cast truncates to
// whole seconds, so 999 ms reads "999 ms" and 1999 ms reads "1 s".
std::string DelayText(std::chrono::milliseconds delay) {
  if (delay < std::chrono::seconds(1)) return std::to_string(delay.count()) + " ms";
  return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(delay).count()) + " s";
}

}  // namespace

std::string ShareEventText(const ShareEvent& event) {
  switch (event.kind) {
    case ShareEvent::Kind::kFailing:
      return "not delivered: " + event.text + "; trying again in " + DelayText(event.retry_in);
    case ShareEvent::Kind::kReachedAgain:
      return "delivering again";
    case ShareEvent::Kind::kRefused:
      return "frame of " + UtcText(event.millis, UtcForm::kIso) + " refused: " + event.text;
    case ShareEvent::Kind::kNotStored:
      return "outbox not written: " + event.text;
  }
  // Reached only for a kind value outside the four listed; the event's own text is shown then.
  return event.text;
}

// The three main counts always appear. The other two appear only when positive. The last failure
// shows only while frames wait: waiting 0 with last_failure "timeout" prints no failure.
std::string ShareCountsText(const ShareCounts& counts) {
  std::string text = std::to_string(counts.accepted) + " accepted, " +
                     std::to_string(counts.refused) + " refused, " +
                     std::to_string(counts.waiting) + " waiting in the outbox";
  if (counts.already_accepted > 0) {
    text += ", " + std::to_string(counts.already_accepted) + " accepted before";
  }
  if (counts.not_stored > 0) text += ", " + std::to_string(counts.not_stored) + " not stored";
  if (counts.waiting > 0 && !counts.last_failure.empty()) {
    text += " (last failure: " + counts.last_failure + ")";
  }
  return text;
}

// Servers keep the order of setup.urls. A server whose Problem is not empty is destroyed when the
// loop moves on, and only its URL and problem stay, in not_opened_.
ShareServers::ShareServers(const ShareSetup& setup) {
  for (const std::string& url : setup.urls) {
    ShareServerOptions options;
    options.url = url;
    options.outbox_folder = OutboxFolder(setup.outboxes, url);
    options.ca_file = setup.ca_file;
    options.station = setup.station;
    options.timing = setup.timing;
    auto server = std::make_unique<ShareServer>(std::move(options));
    if (!server->Problem().empty()) {
      not_opened_.push_back({url, server->Problem()});
      continue;
    }
    servers_.push_back(std::move(server));
  }
}

ShareServers::~ShareServers() = default;

void ShareServers::BeaconAppended(std::span<const std::uint8_t> frame, RecordTime time) {
  if (!time.FromStamp()) {
    ++left_out_;
    return;
  }
  // The span is only a view for this call; the frame handed to the servers' threads needs bytes of
  // its own.
  SharedFrame shared{time.Millis(), std::vector<std::uint8_t>(frame.begin(), frame.end())};
  // Every server but the last gets a copy and the last takes the moved frame: three servers cost
  // two copies and one move. With no servers the loop runs zero times, and the check below keeps
  // back() off an empty vector.
  for (std::size_t i = 0; i + 1 < servers_.size(); ++i) servers_[i]->Offer(shared);
  if (!servers_.empty()) servers_.back()->Offer(std::move(shared));
}

}  // namespace oribi2
