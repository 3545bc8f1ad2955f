// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/live/live_link.h"

#include <QMetaObject>
#include <cstdint>
#include <utility>

#include "ui/common/qt_paths.h"

namespace oribi2::ui {

using namespace std::chrono_literals;

// The retry countdown text is appended directly to the state; LiveReceiver passes 0 s when it has
// no link.
QString DescribeLinkState(const QString& state, std::chrono::seconds retry_left) {
  return state + ToQString(RetryText(retry_left));
}

LiveLink::LiveLink(std::unique_ptr<LiveSource> source) : source_(std::move(source)) {}

// Same order as Stop, but nothing is delivered. The flag is set before Interrupt so that the woken
// poller leaves its loop instead of polling again. The join ensures the thread is gone before the
// source and the queue are destroyed.
LiveLink::~LiveLink() {
  stopping_ = true;
  source_->Interrupt();
  if (poller_.joinable()) poller_.join();
}

// A second Start is ignored while the thread exists. stopping_ is never reset, so a link that was
// stopped does not poll again.
void LiveLink::Start() {
  if (poller_.joinable()) return;
  poller_ = std::thread([this] { PollUntilStopped(); });
}

// Deliver is called directly after the join, so every chunk and event of the last polls is
// signalled before Stop returns. A queued Deliver that runs later finds the queue empty and emits
// nothing.
void LiveLink::Stop() {
  stopping_ = true;
  source_->Interrupt();
  if (poller_.joinable()) poller_.join();
  Deliver();
}

// Example: a 5 s delay with 1.2 s elapsed leaves 3.8 s, rounded up to 4 s. Once the delay has
// passed the result stays at 1 s until an event replaces retry_in_.
std::chrono::seconds LiveLink::RetryLeft() const {
  if (!Retrying()) return 0s;
  const auto elapsed = std::chrono::milliseconds(since_retry_.elapsed());
  const auto left = std::chrono::ceil<std::chrono::seconds>(retry_in_ - elapsed);
  return std::max(left, 1s);
}

void LiveLink::PollUntilStopped() {
  // Long enough not to spin, short enough for a follower, which cannot be interrupted.
  constexpr std::chrono::milliseconds kWait{200};
  std::vector<std::uint8_t> bytes;
  std::vector<SourceEvent> events;
  while (!stopping_) {
    bytes.clear();
    events.clear();
    source_->Poll(kWait, bytes, events);
    // Poll waits at most kWait; an empty round just loops to check stopping_ again.
    if (bytes.empty() && events.empty()) continue;
    bool was_idle = false;
    {
      const std::lock_guard lock(mutex_);
      // Only a batch added to an empty queue posts a Deliver; later batches ride on that call,
      // because Deliver takes the whole queue.
      was_idle = brought_.empty();
      if (!bytes.empty()) {
        brought_.emplace_back(QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                         static_cast<qsizetype>(bytes.size())));
      }
      for (SourceEvent& e : events) brought_.emplace_back(std::move(e));
    }
    // One call delivers all that gathers until it runs.
    if (was_idle) QMetaObject::invokeMethod(this, [this] { Deliver(); }, Qt::QueuedConnection);
  }
}

void LiveLink::Deliver() {
  std::vector<Brought> brought;
  {
    const std::lock_guard lock(mutex_);
    brought.swap(brought_);
  }
  QByteArray bytes;
  // Adjacent chunks are merged and flushed before each event, which keeps bytes and states in
  // order: chunk A, chunk B, event E, chunk C emit BytesArrived(AB), StateChanged(E),
  // BytesArrived(C).
  for (Brought& item : brought) {
    if (auto* chunk = std::get_if<QByteArray>(&item)) {
      bytes += *chunk;
      continue;
    }
    if (!bytes.isEmpty()) emit BytesArrived(std::exchange(bytes, {}));
    const SourceEvent& event = std::get<SourceEvent>(item);
    retry_in_ = event.retry_in;
    // The timer restarts on each event with a delay, so RetryLeft counts from when the window's
    // thread handled it.
    if (Retrying()) since_retry_.start();
    emit StateChanged(event);
  }
  if (!bytes.isEmpty()) emit BytesArrived(bytes);
}

std::unique_ptr<LiveLink> MakeLink(const LiveSourceAddress& address) {
  return std::make_unique<LiveLink>(MakeLiveSource(address));
}

QString SourceTitle(const LiveSourceAddress& address) {
  if (const auto* tcp = std::get_if<TcpAddress>(&address)) {
    const QString host = ToQString(tcp->host);
    // An IPv6 address in brackets, as it is written: "[::1]:8001".
    return (host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host) +
           QStringLiteral(":%1").arg(tcp->port);
  }
  if (const auto* serial = std::get_if<SerialLine>(&address)) {
    return ToQString(serial->device) + QStringLiteral(" at %1 baud").arg(serial->baud);
  }
  // A followed log is named by its file name alone.
  return ShownName(ToQString(std::get<FollowedPath>(address).log.filename()));
}

}  // namespace oribi2::ui
