// SPDX-License-Identifier: GPL-3.0-or-later
// A build without an HTTP client library shares nothing, and the window says so.
#include "ui/share/window_sharing.h"

namespace oribi2::ui {

namespace {

// The one reason this build gives both for refusing servers and for File > "Share Frames…".
const QString kUnavailable =
    QStringLiteral("Sharing is not available in this build (it was built without libcurl)");

}  // namespace

// Settings without a server pass, because sharing is off. Any server at all is refused with the
// build's reason, so the dialog never accepts servers here.
QString ShareSettingsProblem(const ShareSettings& settings) {
  return settings.On() ? kUnavailable : QString();
}

// WindowSharing keeps no state in this build. ShareFrames shows the reason without asking,
// Listener gives no listener, Sharing is always false, and the other methods do nothing.
struct WindowSharing::State {};

WindowSharing::WindowSharing(BatchModel& model, ShareQuestion* question)
    : model_(model), question_(question) {}
WindowSharing::~WindowSharing() = default;
void WindowSharing::ShareFrames() { model_.ShowStatus(kUnavailable); }
BeaconListener* WindowSharing::Listener() { return nullptr; }
void WindowSharing::SessionStarted() {}
void WindowSharing::SessionEnded() {}
bool WindowSharing::Sharing() const { return false; }
void WindowSharing::SetOutboxes(const std::filesystem::path&) {}
void WindowSharing::SetFirstRetry(std::chrono::milliseconds) {}
void WindowSharing::Open(const ShareSettings&) {}
void WindowSharing::Close() {}
void WindowSharing::Look() {}

}  // namespace oribi2::ui
