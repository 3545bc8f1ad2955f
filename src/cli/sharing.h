// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace oribi2 {

class BeaconListener;

// The sharing options as given on the command line, checked by ShareUsageProblem.
struct ShareRequest {
  std::vector<std::string> urls;  // --share, in the order given
  bool dry_run = false;
  std::optional<std::string> wait;  // seconds
  std::optional<std::string> station;
  std::optional<std::string> position;
  std::optional<std::string> norad_id;
  std::optional<std::string> outbox;
  std::optional<std::string> ca_file;
  // The delays of retries and of forcing the outbox to disk; tests make them short.
  std::chrono::milliseconds first_retry{1000};
  std::chrono::milliseconds sync_interval{2000};

  bool Asked() const {
    return !urls.empty() || dry_run || wait || station || position || norad_id || outbox ||
           ca_file;
  }
};

// Why the request cannot be carried out, as a one-line usage error; "" when it can (also when
// it asks for no sharing). A build without sharing refuses every sharing option.
std::string ShareUsageProblem(const ShareRequest& request);

// The batch tool's sharing over one run: every stamped beacon the decoder appends goes to each
// server (or, in a dry run, to standard output as the form it would send); progress goes to
// standard error as it happens, and one summary line per server at the end.
class ToolSharing {
 public:
  // Opens every server's outbox; a server whose outbox cannot be opened is named on `err`
  // and left out, and the run's status becomes 1.
  ToolSharing(const ShareRequest& request, std::ostream& out, std::ostream& err);
  ~ToolSharing();
  ToolSharing(const ToolSharing&) = delete;
  ToolSharing& operator=(const ToolSharing&) = delete;

  // To be told of every beacon appended (Batch::SetBeaconListener).
  BeaconListener* Listener();
  // Prints what happened since the last call.
  void ShowProgress();
  // Waits for the servers as long as --share-wait allows, then says how each stands. Returns
  // the status: 1 when a frame was refused or could not be stored, or an outbox not opened.
  int Finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace oribi2
