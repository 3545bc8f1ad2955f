// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "decoding/decoder.h"
#include "share/share_server.h"
#include "share/sids_form.h"

namespace oribi2 {

// What one program shares with, and how: the servers in the order the user gave them.
struct ShareSetup {
  std::vector<std::string> urls;
  StationSettings station;
  std::filesystem::path outboxes;  // each server's outbox is a folder of its own in here
  std::optional<std::filesystem::path> ca_file;
  ShareTiming timing;
};

// What a front end says of a sharing event, after the server's URL: "not delivered: TEXT;
// trying again in 4 s", "delivering again", "frame of 2026-12-13T14:31:07.412Z refused: TEXT",
// "outbox not written: TEXT".
std::string ShareEventText(const ShareEvent& event);
// "118 accepted, 0 refused, 0 waiting in the outbox", with ", N accepted before" and
// ", N not stored" when there are any, and why the last POST failed while frames wait.
std::string ShareCountsText(const ShareCounts& counts);

// Every server of a setup, each on its own thread, told of the beacons as they are appended:
// each beacon with a reception stamp is offered to every server; one without is only counted,
// since its time is when it was decoded, not when it was heard.
class ShareServers : public BeaconListener {
 public:
  // A server whose outbox could not be opened shares nothing.
  struct NotOpened {
    std::string url;
    std::string problem;
  };

  explicit ShareServers(const ShareSetup& setup);
  ~ShareServers() override;
  ShareServers(const ShareServers&) = delete;
  ShareServers& operator=(const ShareServers&) = delete;

  // On the decoding thread; returns at once.
  void BeaconAppended(std::span<const std::uint8_t> frame, RecordTime time) override;

  const std::vector<std::unique_ptr<ShareServer>>& Servers() const { return servers_; }
  const std::vector<NotOpened>& Refused() const { return not_opened_; }
  // Beacons without a reception stamp, not shared.
  std::int64_t LeftOut() const { return left_out_; }

 private:
  std::vector<std::unique_ptr<ShareServer>> servers_;
  std::vector<NotOpened> not_opened_;
  std::atomic<std::int64_t> left_out_{0};
};

}  // namespace oribi2
