// SPDX-License-Identifier: GPL-3.0-or-later
// A build without an HTTP client library (Windows: Debian has no libcurl for MinGW) shares
// nothing and says so.
#include "cli/sharing.h"

#include "cli/exit_status.h"

namespace oribi2 {

struct ToolSharing::State {};

std::string ShareUsageProblem(const ShareRequest& request) {
  if (!request.Asked()) return "";
  return "sharing is not available in this build (it was built without libcurl)";
}

ToolSharing::ToolSharing(const ShareRequest&, std::ostream&, std::ostream&) {}
ToolSharing::~ToolSharing() = default;
BeaconListener* ToolSharing::Listener() { return nullptr; }
void ToolSharing::ShowProgress() {}
int ToolSharing::Finish() { return kExitOk; }

}  // namespace oribi2
