// SPDX-License-Identifier: GPL-3.0-or-later
#include "share/outbox.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>

#include "platform/files.h"
#include "platform/state_folder.h"

namespace oribi2 {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kJournal = "journal";
constexpr std::string_view kHex = "0123456789ABCDEF";

// One step of 64-bit FNV-1a: the byte is xored in, then multiplied by the FNV prime; callers start
// from the offset basis 0xCBF29CE484222325.
std::uint64_t Fnv1a(std::uint64_t hash, std::uint8_t byte) {
  return (hash ^ byte) * 0x100000001B3ULL;
}

// Sixteen uppercase hex digits, most significant first, zero padded; e.g. 255 gives
// "00000000000000FF".
std::string HexOf(std::uint64_t value) {
  std::string text(16, '0');
  for (int i = 15; i >= 0; --i, value >>= 4) text[static_cast<std::size_t>(i)] = kHex[value & 0xF];
  return text;
}

// Needs an even count of hex digits, each pair parsed whole; empty text yields no bytes and
// succeeds.
bool ParseHexBytes(std::string_view text, std::vector<std::uint8_t>& bytes) {
  if (text.size() % 2 != 0) return false;
  bytes.clear();
  for (std::size_t i = 0; i < text.size(); i += 2) {
    std::uint8_t b = 0;
    const auto [ptr, ec] = std::from_chars(text.data() + i, text.data() + i + 2, b, 16);
    if (ec != std::errc() || ptr != text.data() + i + 2) return false;
    bytes.push_back(b);
  }
  return true;
}

// True only when the whole non-empty text is one in-range number; from_chars takes no leading '+'
// or spaces, and no '-' for an unsigned type.
template <typename Number>
bool ParseNumber(std::string_view text, Number& n, int base = 10) {
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), n, base);
  return !text.empty() && ec == std::errc() && ptr == text.data() + text.size();
}

// "+ ID MILLIS HEX KEY": the key proves the line whole.
std::string WaitingLine(std::int64_t id, const SharedFrame& frame) {
  // E.g. id 3, millis 1000 and bytes {0x0A, 0xFF} give "+ 3 1000 0AFF " followed by the key's
  // sixteen digits and a newline.
  std::string line = "+ ";
  line += std::to_string(id);
  line += ' ';
  line += std::to_string(frame.millis);
  line += ' ';
  for (const std::uint8_t b : frame.bytes) {
    line += kHex[b >> 4];
    line += kHex[b & 0x0F];
  }
  line += ' ';
  line += HexOf(Outbox::Key(frame));
  line += '\n';
  return line;
}

// The frame of a "+" line's rest, when the line is whole.
bool ParseWaiting(std::string_view rest, std::int64_t& id, SharedFrame& frame) {
  // Splits off four space-separated fields; a missing field comes out empty and fails to parse,
  // and any text left after the fourth makes the line fail.
  std::array<std::string_view, 4> fields;
  for (std::string_view& field : fields) {
    const std::size_t space = rest.find(' ');
    field = rest.substr(0, space);
    rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
  }
  std::uint64_t key = 0;
  // The key recomputed from the parsed millis and bytes must equal the stored one, so a line whose
  // digits were cut or changed is rejected.
  return rest.empty() && ParseNumber(fields[0], id) && ParseNumber(fields[1], frame.millis) &&
         ParseHexBytes(fields[2], frame.bytes) && ParseNumber(fields[3], key, 16) &&
         key == Outbox::Key(frame);
}

// Reads errno as it stands, so it must be called right after the failing call.
std::error_code LastError() { return std::error_code(errno, std::generic_category()); }

}  // namespace

fs::path OutboxFolder(const fs::path& outboxes, std::string_view url) {
  std::string name;
  for (const char c : url.substr(0, 60)) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    name += plain ? c : '-';
  }
  std::uint64_t hash = 0xCBF29CE484222325ULL;
  for (const char c : url) hash = Fnv1a(hash, static_cast<std::uint8_t>(c));
  return outboxes / (name + "_" + HexOf(hash).substr(0, 8));
}

fs::path DefaultOutboxes(std::string_view program) {
  const fs::path state = UserStateFolder();
  return state.empty() ? fs::path() : state / fs::path(program) / "outbox";
}

std::uint64_t Outbox::Key(const SharedFrame& frame) {
  std::uint64_t hash = 0xCBF29CE484222325ULL;
  // Millis goes in as 8 bytes, lowest first, before the frame bytes, so equal bytes at different
  // times get different keys.
  auto millis = static_cast<std::uint64_t>(frame.millis);
  for (int i = 0; i < 8; ++i, millis >>= 8) hash = Fnv1a(hash, static_cast<std::uint8_t>(millis));
  for (const std::uint8_t b : frame.bytes) hash = Fnv1a(hash, b);
  return hash;
}

Outbox::Outbox(fs::path folder) : folder_(std::move(folder)) {}

Outbox::~Outbox() {
  // Forces appended lines to disk before closing; a failure here goes unreported.
  if (journal_ != nullptr) {
    Sync();
    std::fclose(journal_);
  }
}

std::unique_ptr<Outbox> Outbox::Open(const fs::path& folder, std::string& problem) {
  // The constructor is private, so std::make_unique cannot reach it.
  std::unique_ptr<Outbox> outbox(new Outbox(folder));
  if (!outbox->Load(problem)) return nullptr;
  return outbox;
}

bool Outbox::Load(std::string& problem) {
  std::error_code ec;
  fs::create_directories(folder_, ec);
  if (ec) {
    problem = "cannot be made: " + ec.message();
    return false;
  }
  // The lock is held for the outbox's life; an error of resource_unavailable_try_again is read as
  // another holder.
  lock_ = std::make_unique<FileLock>(folder_ / "lock");
  if (!lock_->Held()) {
    problem = lock_->Error() == std::errc::resource_unavailable_try_again
                  ? "in use by another program"
                  : "cannot be locked: " + lock_->Error().message();
    return false;
  }

  // Replays the journal: what is left waiting, and what was accepted.
  const fs::path journal = folder_ / fs::path(kJournal);
  // Ordered by id, so the rewritten journal keeps the waiting frames oldest first.
  std::map<std::int64_t, SharedFrame> added;
  {
    // A missing journal reads as empty text and gives an empty outbox.
    std::ifstream in(journal, std::ios::binary);
    std::stringstream whole;
    whole << in.rdbuf();
    const std::string text = whole.str();
    std::size_t at = 0;
    while (true) {
      const std::size_t end = text.find('\n', at);
      if (end == std::string::npos) break;  // a line cut short: never written whole
      const std::string_view line(text.data() + at, end - at);
      at = end + 1;
      // A line needs a tag, a space and at least one more character; anything else is passed over.
      if (line.size() < 3 || line[1] != ' ') continue;
      const std::string_view rest = line.substr(2);
      std::int64_t id = 0;
      if (line[0] == '+') {
        SharedFrame frame;
        // A repeated id keeps the later frame.
        if (ParseWaiting(rest, id, frame)) added[id] = std::move(frame);
      } else if (line[0] == 'a' || line[0] == 'r') {
        // An end for an id not waiting (unknown, already ended, or no number) changes nothing; a
        // refusal only drops the frame, while an acceptance also keeps its key.
        const auto found = ParseNumber(rest, id) ? added.find(id) : added.end();
        if (found != added.end()) {
          if (line[0] == 'a') accepted_.insert(Key(found->second));
          added.erase(found);
        }
      } else if (line[0] == '=') {
        std::uint64_t key = 0;
        if (ParseNumber(rest, key, 16)) accepted_.insert(key);
      }
    }
  }

  // The journal written short, beside it, then put in its place.
  std::string compact;
  // Every accepted key becomes an "=" line; each frame still waiting is renumbered from 0,
  // skipping frames accepted since and copies of one already kept.
  for (const std::uint64_t key : accepted_) compact += "= " + HexOf(key) + "\n";
  for (auto& [id, frame] : added) {
    if (accepted_.count(Key(frame)) != 0 || !waiting_keys_.insert(Key(frame)).second) continue;
    compact += WaitingLine(next_id_, frame);
    waiting_.push_back({next_id_++, std::move(frame)});
  }
  // Written beside the journal and forced to disk before the rename, so a crash leaves either the
  // old journal or the whole new one.
  const fs::path fresh = folder_ / "journal.new";
  std::FILE* out = std::fopen(fresh.string().c_str(), "wb");
  if (out == nullptr) {
    problem = "cannot be written: " + LastError().message();
    return false;
  }
  const bool written = std::fwrite(compact.data(), 1, compact.size(), out) == compact.size() &&
                       SyncToDisk(out);
  const std::error_code write_error = written ? std::error_code() : LastError();
  std::fclose(out);
  if (!written) {
    problem = "cannot be written: " + write_error.message();
    return false;
  }
  fs::rename(fresh, journal, ec);
  if (ec) {
    problem = "cannot be written: " + ec.message();
    return false;
  }
  // Forces the rename itself to disk.
  SyncFolder(folder_);
  // Opened for appending, so every later line goes at the end.
  journal_ = std::fopen(journal.string().c_str(), "ab");
  if (journal_ == nullptr) {
    problem = "cannot be written: " + LastError().message();
    return false;
  }
  return true;
}

bool Outbox::Append(const std::string& line) {
  // A part of a line that did get out is passed over by the replay: its key does not match,
  // or the next line's start makes it no number.
  if (std::fwrite(line.data(), 1, line.size(), journal_) != line.size()) {
    error_ = LastError();
    // Clears the stream's error flag so later writes are tried again.
    std::clearerr(journal_);
    return false;
  }
  // Left set until Sync reaches the disk; Flush alone does not clear it.
  unsynced_ = true;
  return true;
}

Outbox::Added Outbox::Add(const SharedFrame& frame) {
  const std::uint64_t key = Key(frame);
  // Nothing is written for a frame already known; an accepted key is checked before a waiting one.
  if (accepted_.count(key) != 0) return Added::kAlreadyAccepted;
  if (waiting_keys_.count(key) != 0) return Added::kAlreadyWaiting;
  // Memory changes only after the line is written, so a failed write leaves no trace of the frame.
  if (!Append(WaitingLine(next_id_, frame))) return Added::kNotStored;
  waiting_keys_.insert(key);
  waiting_.push_back({next_id_++, frame});
  return Added::kWaiting;
}

bool Outbox::Resolve(bool accepted) {
  // Nothing waiting counts as success.
  if (waiting_.empty()) return true;
  const Entry& entry = waiting_.front();
  const std::uint64_t key = Key(entry.frame);
  // Out of the program at once: a program killed now sends it again only if the system goes too.
  const bool written = Append((accepted ? "a " : "r ") + std::to_string(entry.id) + "\n") &&
                       Flush();
  // Memory moves on even when the line could not be written; the result says whether it was.
  if (accepted) accepted_.insert(key);
  waiting_keys_.erase(key);
  waiting_.pop_front();
  return written;
}

bool Outbox::Flush() {
  // Hands stdio's buffer to the system; only SyncToDisk reaches the disk.
  if (std::fflush(journal_) != 0) {
    error_ = LastError();
    std::clearerr(journal_);
    return false;
  }
  return true;
}

bool Outbox::Sync() {
  // Nothing to do until a line is appended after the last Sync.
  if (!unsynced_) return true;
  if (!Flush()) return false;
  if (!SyncToDisk(journal_)) {
    error_ = LastError();
    return false;
  }
  unsynced_ = false;
  return true;
}

}  // namespace oribi2
