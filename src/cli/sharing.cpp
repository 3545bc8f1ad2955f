// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/sharing.h"

#include <charconv>
#include <ostream>
#include <set>

#include "cli/exit_status.h"
#include "cli/tool_message.h"
#include "decoding/decoder.h"
#include "decoding/utc_text.h"
#include "live/live_session.h"
#include "share/outbox.h"
#include "share/share_server.h"
#include "share/sids_form.h"

namespace oribi2 {
namespace {

std::filesystem::path PathOf(const std::string& arg) {
  return std::filesystem::path(std::u8string(arg.begin(), arg.end()));
}

std::string DelayText(std::chrono::milliseconds delay) {
  if (delay < std::chrono::seconds(1)) return std::to_string(delay.count()) + " ms";
  return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(delay).count()) + " s";
}

std::string WaitProblem(const std::string& text, std::int64_t& seconds) {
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
  ParsePosition(request.position.value_or(""), station.latitude, station.longitude);
  ParseNoradId(request.norad_id.value_or(""), station.norad_id);
  return station;
}

}  // namespace

std::string ShareUsageProblem(const ShareRequest& request) {
  if (!request.Asked()) return "";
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
  std::set<std::string> seen;
  for (const std::string& url : request.urls) {
    if (const std::string problem = ServerUrlProblem(url); !problem.empty()) return problem;
    if (!seen.insert(url).second) return "--share " + url + " is given twice";
  }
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
  if (!request.outbox && !request.dry_run && DefaultOutboxes(LiveSession::kProgramFolder).empty()) {
    return "no state folder for the outbox (HOME is not set): give --outbox";
  }
  return "";
}

struct ToolSharing::State : BeaconListener {
  State(const ShareRequest& request, std::ostream& out_stream, std::ostream& err_stream)
      : out(out_stream), err(err_stream), station(StationOf(request)), dry_run(request.dry_run),
        urls(request.urls) {
    std::int64_t seconds = 30;
    if (request.wait) WaitProblem(*request.wait, seconds);
    wait = std::chrono::seconds(seconds);
    if (dry_run) return;
    const std::filesystem::path outboxes =
        request.outbox ? PathOf(*request.outbox) : DefaultOutboxes(LiveSession::kProgramFolder);
    for (const std::string& url : request.urls) {
      ShareServerOptions options;
      options.url = url;
      options.outbox_folder = OutboxFolder(outboxes, url);
      if (request.ca_file) options.ca_file = PathOf(*request.ca_file);
      options.station = station;
      options.timing.first_retry = request.first_retry;
      options.timing.sync_interval = request.sync_interval;
      auto server = std::make_unique<ShareServer>(std::move(options));
      if (!server->Problem().empty()) {
        ToolMessage(err) << url << ": not shared: " << Name(server->Problem()) << std::endl;
        failed = true;
        continue;
      }
      if (const std::int64_t earlier = server->Counts().waiting; earlier > 0) {
        ToolMessage(err) << url << ": " << earlier
                         << " frames waiting in the outbox from an earlier run, sent first"
                         << std::endl;
      }
      servers.push_back(std::move(server));
    }
  }

  void BeaconAppended(std::span<const std::uint8_t> frame, RecordTime time) override {
    if (!time.FromStamp()) {
      ++left_out;
      return;
    }
    SharedFrame shared{time.Millis(), std::vector<std::uint8_t>(frame.begin(), frame.end())};
    if (dry_run) {
      const std::string form = SidsForm(station, shared);
      for (const std::string& url : urls) out << "POST " << url << " " << form << "\n";
      return;
    }
    for (std::size_t i = 0; i + 1 < servers.size(); ++i) servers[i]->Offer(shared);
    if (!servers.empty()) servers.back()->Offer(std::move(shared));
  }

  void ShowProgress() {
    for (const auto& server : servers) {
      for (const ShareEvent& e : server->TakeEvents()) {
        std::ostream& line = ToolMessage(err) << server->Url() << ": ";
        switch (e.kind) {
          case ShareEvent::Kind::kFailing:
            line << "not delivered: " << e.text << "; trying again in " << DelayText(e.retry_in);
            break;
          case ShareEvent::Kind::kReachedAgain:
            line << "delivering again";
            break;
          case ShareEvent::Kind::kRefused:
            line << "frame of " << UtcText(e.millis, UtcForm::kIso) << " refused: " << e.text;
            break;
          case ShareEvent::Kind::kNotStored:
            line << "outbox not written: " << e.text;
            break;
        }
        line << std::endl;
      }
    }
  }

  int Finish() {
    if (left_out > 0) {
      ToolMessage(err) << left_out
                       << (left_out == 1 ? " beacon" : " beacons")
                       << " without a reception stamp left out of sharing" << std::endl;
    }
    const auto until = std::chrono::steady_clock::now() + wait;
    for (const auto& server : servers) {
      while (!server->WaitUntilDone(std::chrono::milliseconds(100))) {
        ShowProgress();
        if (std::chrono::steady_clock::now() >= until) break;
      }
    }
    for (const auto& server : servers) server->Stop();
    ShowProgress();
    int status = failed ? kExitFailed : kExitOk;
    for (const auto& server : servers) {
      const ShareCounts c = server->Counts();
      std::ostream& line = ToolMessage(err)
                           << server->Url() << ": " << c.accepted << " accepted, " << c.refused
                           << " refused, " << c.waiting << " waiting in the outbox";
      if (c.already_accepted > 0) line << ", " << c.already_accepted << " accepted before";
      if (c.not_stored > 0) line << ", " << c.not_stored << " not stored";
      if (c.waiting > 0 && !c.last_failure.empty()) line << " (last failure: " << c.last_failure << ")";
      line << std::endl;
      if (c.refused > 0 || c.not_stored > 0) status = kExitFailed;
    }
    out.flush();
    return status;
  }

  std::ostream& out;
  std::ostream& err;
  StationSettings station;
  bool dry_run;
  std::vector<std::string> urls;
  std::chrono::seconds wait{30};
  std::vector<std::unique_ptr<ShareServer>> servers;
  std::int64_t left_out = 0;
  bool failed = false;
};

ToolSharing::ToolSharing(const ShareRequest& request, std::ostream& out, std::ostream& err)
    : state_(std::make_unique<State>(request, out, err)) {}
ToolSharing::~ToolSharing() = default;
BeaconListener* ToolSharing::Listener() { return state_.get(); }
void ToolSharing::ShowProgress() { state_->ShowProgress(); }
int ToolSharing::Finish() { return state_->Finish(); }

}  // namespace oribi2
