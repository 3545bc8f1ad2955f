// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <chrono>
#include <filesystem>
#include <memory>

#include "ui/common/batch_model.h"
#include "ui/share/share_dialog.h"

namespace oribi2 {
class BeaconListener;
}

namespace oribi2::ui {

// File > "Share Frames…" and the sharing of a live session's beacons through the core: from a
// session's start every beacon with a reception stamp goes to each server set, on the core's
// threads (never holding up the panel or the capture), through the server's outbox, so what
// cannot be delivered waits there for the next time. The status line says how each server
// stands (queued, sent, refused, why the last one failed) and the messages what happened;
// a refusal, or an outbox that cannot be written or opened, is a failure. After the session,
// the servers go on until their queues are empty, or the program ends.
class WindowSharing : public QObject {
  Q_OBJECT

 public:
  static constexpr int kLookIntervalMs = 250;

  // `question` must outlive the sharing, or be replaced before it goes.
  WindowSharing(BatchModel& model, ShareQuestion* question);
  // Every server stopped: a POST under way is dropped, its frame stays in the outbox.
  ~WindowSharing() override;
  void SetQuestion(ShareQuestion* question) { question_ = question; }

  // File > "Share Frames…": asks for the settings; a live session under way shares as they say
  // from now on.
  void ShareFrames();

  // To be told of each beacon of a live session, on the thread that decodes it.
  BeaconListener* Listener();
  // The window's live session has started: the servers of the settings remembered open.
  void SessionStarted();
  // It has ended and told its last beacon.
  void SessionEnded();
  // Whether any server is open (a session's, or still delivering after it).
  bool Sharing() const;

  // Where the outboxes are (the user's state folder unless set) and how soon a failed POST is
  // tried again: for tests.
  void SetOutboxes(const std::filesystem::path& folder);
  void SetFirstRetry(std::chrono::milliseconds delay);

 private:
  struct State;
  // Opens the servers of `settings`, unless they are open already; closes any others.
  void Open(const ShareSettings& settings);
  void Close();
  // Takes what the servers did into the messages, and how they stand onto the status line.
  void Look();

  BatchModel& model_;
  ShareQuestion* question_;
  std::unique_ptr<State> state_;
};

}  // namespace oribi2::ui
