// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_set>

#include "platform/file_lock.h"
#include "share/sids_form.h"

namespace oribi2 {

// The folder of a server's outbox within `outboxes`: the URL with every character other than a
// letter or digit made "-", then "_" and a hash of the whole URL, so that two URLs alike in
// their letters still get folders of their own.
std::filesystem::path OutboxFolder(const std::filesystem::path& outboxes, std::string_view url);
// Where outboxes live unless the user names another folder: the state folder's
// `program`/outbox; empty when the system names no state folder.
std::filesystem::path DefaultOutboxes(std::string_view program);

// The frames waiting for one server, kept on disk so that nothing is lost while the server,
// the network or the program is down, and what that server has accepted, so that a frame
// shared again is not sent twice. A journal of lines, appended as things happen: a waiting
// frame ("+ ID MILLIS HEX KEY"), its end ("a ID" accepted, "r ID" refused) and the key of a
// frame accepted earlier ("= KEY"). Opening it rewrites the journal short. A line cut short by
// the program's end is passed over. One holder at a time: the folder is locked.
class Outbox {
 public:
  struct Entry {
    std::int64_t id = 0;
    SharedFrame frame;
  };
  enum class Added { kWaiting, kAlreadyAccepted, kAlreadyWaiting, kNotStored };

  // Opens the outbox in `folder`, made when missing; null with `problem` set when it cannot be
  // opened or another program holds it.
  static std::unique_ptr<Outbox> Open(const std::filesystem::path& folder, std::string& problem);
  ~Outbox();
  Outbox(const Outbox&) = delete;
  Outbox& operator=(const Outbox&) = delete;

  // Notes the frame as waiting (written, to disk at the next Sync), unless it is there already
  // or was accepted; kNotStored when the journal cannot be written (Error() says why).
  Added Add(const SharedFrame& frame);
  // The frames waiting, oldest first.
  const std::deque<Entry>& Waiting() const { return waiting_; }
  // The oldest waiting frame was accepted (or refused): it leaves the outbox.
  bool Resolve(bool accepted);
  // Hands what was written to the system, so that it outlives the program; false on failure
  // (Error() says why).
  bool Flush();
  // Forces what was written to disk, so that it outlives the system too.
  bool Sync();
  bool Unsynced() const { return unsynced_; }
  std::int64_t AcceptedKeys() const { return static_cast<std::int64_t>(accepted_.size()); }
  const std::error_code& Error() const { return error_; }
  const std::filesystem::path& Folder() const { return folder_; }

  // The identity of a frame and its stamp within an outbox.
  static std::uint64_t Key(const SharedFrame& frame);

 private:
  explicit Outbox(std::filesystem::path folder);
  bool Load(std::string& problem);
  bool Append(const std::string& line);

  std::filesystem::path folder_;
  std::unique_ptr<FileLock> lock_;
  std::FILE* journal_ = nullptr;
  std::deque<Entry> waiting_;
  std::unordered_set<std::uint64_t> waiting_keys_;
  std::unordered_set<std::uint64_t> accepted_;
  std::int64_t next_id_ = 0;
  bool unsynced_ = false;
  std::error_code error_;
};

}  // namespace oribi2
