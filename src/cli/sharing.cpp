// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/sharing.h"

#include <charconv>
#include <ostream>
#include <optional>

#include "cli/exit_status.h"
#include "cli/tool_message.h"
#include "decoding/decoder.h"
#include "live/live_session.h"
#include "share/outbox.h"
#include "share/share_server.h"
#include "share/share_servers.h"
#include "share/sids_form.h"

namespace oribi2 {
namespace {

std::filesystem::path PathOf(const std::string& arg) {
  // The argument's bytes are read as UTF-8 via u8string, not in the narrow locale encoding.
  return std::filesystem::path(std::u8string(arg.begin(), arg.end()));
}

std::string WaitProblem(const std::string& text, std::int64_t& seconds) {
  // from_chars leaves trailing text unread, so "3s" stops at 's' and is refused; "-1" parses but
  // is refused because it is below 0; "30" gives 30.
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || seconds < 0) {
    return "--share-wait needs a number of seconds (0 or more), not \"" + text + "\"";
  }
  return "";
}

// The settings every form carries; the request is known to be sound.
StationSettings StationOf(const ShareRequest& request) {
  StationSettings station;
  station.call_sign = request.station.value_or("");
  // The results are ignored because ShareUsageProblem has already accepted these values.
  ParsePosition(request.position.value_or(""), station.latitude, station.longitude);
  ParseNoradId(request.norad_id.value_or(""), station.norad_id);
  return station;
}

}  // namespace

std::string ShareUsageProblem(const ShareRequest& request) {
  if (!request.Asked()) return "";
  // Without any --share URL, every other sharing option is an error; the first one given, in the
  // order of this list, is named.
  if (request.urls.empty()) {
    if (request.dry_run) return "--share-dry-run needs --share";
    for (const auto& [given, name] :
         {std::pair{request.station.has_value(), "--station"},
          std::pair{request.position.has_value(), "--position"},
          std::pair{request.norad_id.has_value(), "--norad-id"},
          std::pair{request.outbox.has_value(), "--outbox"},
          std::pair{request.ca_file.has_value(), "--share-ca"},
          std::pair{request.wait.has_value(), "--share-wait"}}) {
      if (given) return std::string(name) + " needs --share";
    }
  }
  // Each check below returns at the first problem, so only one message is shown at a time.
  if (const std::string problem = ServerListProblem(request.urls); !problem.empty()) return problem;
  if (!request.station) return "--share needs --station (the station's call sign)";
  if (const std::string problem = CallSignProblem(*request.station); !problem.empty()) {
    return problem;
  }
  double latitude = 0;
  double longitude = 0;
  if (!request.position) return "--share needs --position (the station's LAT,LON)";
  if (const std::string problem = ParsePosition(*request.position, latitude, longitude);
      !problem.empty()) {
    return problem;
  }
  std::int64_t id = 0;
  if (!request.norad_id) return "--share needs --norad-id (the satellite's catalogue number)";
  if (const std::string problem = ParseNoradId(*request.norad_id, id); !problem.empty()) {
    return problem;
  }
  std::int64_t seconds = 0;
  if (request.wait) {
    if (const std::string problem = WaitProblem(*request.wait, seconds); !problem.empty()) {
      return problem;
    }
  }
  if (request.outbox && request.outbox->empty()) return "--outbox needs a folder";
  if (request.ca_file && request.ca_file->empty()) return "--share-ca needs a file";
  // An outbox is needed only for real sharing; an empty list of default outboxes means there is no
  // state folder, and --outbox must be given.
  if (!request.outbox && !request.dry_run && DefaultOutboxes(LiveSession::kProgramFolder).empty()) {
    return "no state folder for the outbox (HOME is not set): give --outbox";
  }
  return "";
}

struct ToolSharing::State : BeaconListener {
  State(const ShareRequest& request, std::ostream& out_stream, std::ostream& err_stream)
      : out(out_stream), err(err_stream), station(StationOf(request)), dry_run(request.dry_run),
        urls(request.urls) {
    // With no --share-wait, the wait is 30 seconds; the value was checked already, so the parse
    // result is ignored.
    std::int64_t seconds = 30;
    if (request.wait) WaitProblem(*request.wait, seconds);
    wait = std::chrono::seconds(seconds);
    // A dry run opens no server, so `servers` stays empty; Servers() and Finish allow for that.
    if (dry_run) return;
    ShareSetup setup;
    setup.urls = request.urls;
    setup.station = station;
    setup.outboxes =
        request.outbox ? PathOf(*request.outbox) : DefaultOutboxes(LiveSession::kProgramFolder);
    if (request.ca_file) setup.ca_file = PathOf(*request.ca_file);
    setup.timing.first_retry = request.first_retry;
    setup.timing.sync_interval = request.sync_interval;
    servers.emplace(setup);
    // In the order given, as each server opens or not.
    auto refused = servers->Refused().begin();
    auto opened = servers->Servers().begin();
    for (const std::string& url : request.urls) {
      if (refused != servers->Refused().end() && refused->url == url) {
        ToolMessage(err) << url << ": not shared: " << Name(refused->problem) << std::endl;
        failed = true;
        ++refused;
        continue;
      }
      if (const std::int64_t earlier = (*opened++)->Counts().waiting; earlier > 0) {
        ToolMessage(err) << url << ": " << earlier
                         << " frames waiting in the outbox from an earlier run, sent first"
                         << std::endl;
      }
    }
  }

  // In a real run the frame goes to the servers; a dry run prints instead the form that would be
  // posted.
  void BeaconAppended(std::span<const std::uint8_t> frame, RecordTime time) override {
    if (!dry_run) {
      servers->BeaconAppended(frame, time);
      return;
    }
    // A beacon without a reception stamp is counted, not shown; Finish reports the count.
    if (!time.FromStamp()) {
      ++dry_left_out;
      return;
    }
    const std::string form =
        SidsForm(station, {time.Millis(), std::vector<std::uint8_t>(frame.begin(), frame.end())});
    // One line for each URL, per beacon.
    for (const std::string& url : urls) out << "POST " << url << " " << form << "\n";
  }

  const std::vector<std::unique_ptr<ShareServer>>& Servers() const {
    // A static empty list lets the loops run over nothing in a dry run.
    static const std::vector<std::unique_ptr<ShareServer>> none;
    return servers ? servers->Servers() : none;
  }

  void ShowProgress() {
    for (const auto& server : Servers()) {
      for (const ShareEvent& e : server->TakeEvents()) {
        ToolMessage(err) << server->Url() << ": " << ShareEventText(e) << std::endl;
      }
    }
  }

  int Finish() {
    const std::int64_t left_out = servers ? servers->LeftOut() : dry_left_out;
    if (left_out > 0) {
      ToolMessage(err) << left_out
                       << (left_out == 1 ? " beacon" : " beacons")
                       << " without a reception stamp left out of sharing" << std::endl;
    }
    // One deadline covers all servers, not one each: with a 30 s wait, if the first server takes
    // 25 s, the next has about 5 s left. Each server still gets at least one 100 ms wait, because
    // the deadline is checked after that wait.
    const auto until = std::chrono::steady_clock::now() + wait;
    for (const auto& server : Servers()) {
      while (!server->WaitUntilDone(std::chrono::milliseconds(100))) {
        ShowProgress();
        if (std::chrono::steady_clock::now() >= until) break;
      }
    }
    // Servers are stopped whether or not they finished; the last ShowProgress prints the events
    // that stopping raised.
    for (const auto& server : Servers()) server->Stop();
    ShowProgress();
    // `failed` comes from the constructor, where an outbox could not be opened; a refused or
    // unstored frame on any server also fails the run.
    int status = failed ? kExitFailed : kExitOk;
    for (const auto& server : Servers()) {
      const ShareCounts c = server->Counts();
      ToolMessage(err) << server->Url() << ": " << ShareCountsText(c) << std::endl;
      if (c.refused > 0 || c.not_stored > 0) status = kExitFailed;
    }
    // Flushes the dry run's form lines.
    out.flush();
    return status;
  }

  std::ostream& out;
  std::ostream& err;
  StationSettings station;
  bool dry_run;
  std::vector<std::string> urls;
  std::chrono::seconds wait{30};
  std::optional<ShareServers> servers;
  std::int64_t dry_left_out = 0;
  bool failed = false;
};

ToolSharing::ToolSharing(const ShareRequest& request, std::ostream& out, std::ostream& err)
    : state_(std::make_unique<State>(request, out, err)) {}
ToolSharing::~ToolSharing() = default;
// The State itself is the listener the batch calls.
BeaconListener* ToolSharing::Listener() { return state_.get(); }
void ToolSharing::ShowProgress() { state_->ShowProgress(); }
int ToolSharing::Finish() { return state_->Finish(); }

}  // namespace oribi2
