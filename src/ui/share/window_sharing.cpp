// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/share/window_sharing.h"

#include <QFileInfo>
#include <QSet>
#include <QTimer>
#include <QUrl>
#include <mutex>
#include <string>
#include <vector>

#include "live/live_session.h"
#include "share/outbox.h"
#include "share/share_servers.h"
#include "share/sids_form.h"
#include "ui/common/qt_paths.h"

namespace oribi2::ui {

namespace {

// The names of the dialog's fields, as the problems name them.
constexpr std::string_view kServerField = "Server";
constexpr std::string_view kCallSignField = "Call sign";
constexpr std::string_view kPositionField = "Position";
constexpr std::string_view kNoradIdField = "NORAD catalogue number";

// Keeps the servers' order, so index i here matches settings.servers[i].
std::vector<std::string> Urls(const ShareSettings& settings) {
  std::vector<std::string> urls;
  for (const QString& url : settings.servers) urls.push_back(url.toStdString());
  return urls;
}

// The servers as the status line names them: host and port, or the whole URL where two
// servers share them.
QStringList ShortNames(const QStringList& urls) {
  QStringList names;
  for (const QString& url : urls) {
    const QUrl parsed(url);
    names.append(parsed.port() < 0 ? parsed.host()
                                   : QStringLiteral("%1:%2").arg(parsed.host()).arg(parsed.port()));
  }
  // Second pass: a name left empty, as for a URL without a host, is replaced by the whole URL. So
  // is a name that is still counted more than once when the loop reaches it.
  for (qsizetype i = 0; i < names.size(); ++i) {
    if (names[i].isEmpty() || names.count(names[i]) > 1) names[i] = urls[i];
  }
  return names;
}

}  // namespace

// The checks run in a fixed order (servers, call sign, position, catalogue number), and each one
// runs only while no problem has been found, so only the first problem is returned. The parsed
// position and number are thrown away here; Open parses them again into its setup.
QString ShareSettingsProblem(const ShareSettings& settings) {
  if (!settings.On()) return {};
  std::string problem = ServerListProblem(Urls(settings), kServerField);
  if (problem.empty()) problem = CallSignProblem(settings.call_sign.toStdString(), kCallSignField);
  double latitude = 0;
  double longitude = 0;
  if (problem.empty()) {
    problem = ParsePosition(settings.position.toStdString(), latitude, longitude, kPositionField);
  }
  std::int64_t id = 0;
  if (problem.empty()) problem = ParseNoradId(settings.norad_id.toStdString(), id, kNoradIdField);
  if (!problem.empty()) return ToQString(problem);
  // An empty path means the system's store. A path that is set must name an existing regular file;
  // a folder also gets "no such file".
  if (!settings.ca_file.isEmpty() && !QFileInfo(settings.ca_file).isFile()) {
    return QStringLiteral("Certificate authority %1: no such file").arg(ShownName(settings.ca_file));
  }
  return {};
}

// The listener that Listener() hands out. The decoding thread calls BeaconAppended, while the
// window's thread swaps `servers` under the same mutex. A beacon is therefore passed to the
// servers open at that moment, or to none while none is open.
struct WindowSharing::State : BeaconListener {
  // The decoding thread's way to the servers, which the window's thread opens and closes.
  void BeaconAppended(std::span<const std::uint8_t> frame, RecordTime time) override {
    const std::lock_guard lock(mutex);
    if (servers) servers->BeaconAppended(frame, time);
  }

  std::mutex mutex;
  std::unique_ptr<ShareServers> servers;  // guarded by mutex; changed on the window's thread
  ShareSettings open_settings;
  QStringList urls;   // of the servers open, in order
  QStringList names;  // as the status line names them
  // One entry per open server, at the same index as `urls`. An entry is emptied when a "reached
  // again" event arrives.
  QStringList last_failures;
  // How many left-out beacons have already been reported. SessionEnded reports only the growth
  // since then.
  std::int64_t left_out_told = 0;
  // True from SessionStarted to SessionEnded. While it is true, Look keeps the servers open even
  // when nothing waits.
  bool receiving = false;
  std::optional<std::filesystem::path> outboxes;
  std::chrono::milliseconds first_retry{1000};
  // Started by Open and stopped by Close, so Look runs on its own only while servers are open.
  QTimer look;
};

WindowSharing::WindowSharing(BatchModel& model, ShareQuestion* question)
    : model_(model), question_(question), state_(std::make_unique<State>()) {
  // The interval is set here, but the timer is not started until servers open.
  state_->look.setInterval(kLookIntervalMs);
  connect(&state_->look, &QTimer::timeout, this, &WindowSharing::Look);
}

// Closing stops the timer and ends the servers' threads before State, whose mutex BeaconAppended
// locks, is freed.
WindowSharing::~WindowSharing() { Close(); }

BeaconListener* WindowSharing::Listener() { return state_.get(); }

// `servers` is read under the mutex that guards it.
bool WindowSharing::Sharing() const {
  const std::lock_guard lock(state_->mutex);
  return state_->servers != nullptr;
}

// Only the next Open reads these two values; servers already open keep the folder and delay they
// were opened with.
void WindowSharing::SetOutboxes(const std::filesystem::path& folder) { state_->outboxes = folder; }
void WindowSharing::SetFirstRetry(std::chrono::milliseconds delay) { state_->first_retry = delay; }

// Nothing changes when no question is set or the dialog is cancelled. Outside a session the
// servers are not opened here; the dialog has remembered the settings, so SessionStarted opens
// them.
void WindowSharing::ShareFrames() {
  if (question_ == nullptr) return;
  const std::optional<ShareSettings> settings = question_->Ask();
  if (!settings) return;
  model_.ShowStatus(settings->On()
                        ? QStringLiteral("Sharing each beacon received live with %1 as %2")
                              .arg(settings->servers.join(QStringLiteral(", ")), settings->call_sign)
                        : QStringLiteral("Sharing off: no server set"));
  // A session under way shares as newly set from now on.
  if (state_->receiving) Open(*settings);
}

void WindowSharing::SessionStarted() {
  // `receiving` is set before Open because Open ends by calling Look. Otherwise Look would close
  // servers that have nothing waiting as soon as they opened.
  state_->receiving = true;
  Open(RememberedShareSettings());
  // Beacons left out are counted per session.
  state_->left_out_told = Sharing() ? state_->servers->LeftOut() : 0;
}

void WindowSharing::Open(const ShareSettings& settings) {
  State& s = *state_;
  // Servers still delivering the last session's frames go on with this one's.
  if (Sharing() && settings == s.open_settings) return;
  // Any servers still open are closed and the status line cleared before new ones open. With no
  // server set, nothing more happens.
  Close();
  model_.ShowSharing({});
  if (!settings.On()) return;

  // Every refusal becomes a failure message beginning "Sharing: not started: ".
  const auto refuse = [this](const QString& why) {
    model_.AddMessage({QStringLiteral("Sharing: not started: ") + why, MessageKind::kFailure});
  };
  if (const QString problem = ShareSettingsProblem(settings); !problem.isEmpty()) {
    refuse(problem);
    return;
  }
  // The results of ParsePosition and ParseNoradId are not checked here, because
  // ShareSettingsProblem has just accepted the same text. Parsing again only fills the station
  // fields of `setup`.
  ShareSetup setup;
  setup.urls = Urls(settings);
  setup.station.call_sign = settings.call_sign.toStdString();
  ParsePosition(settings.position.toStdString(), setup.station.latitude,
                setup.station.longitude);
  ParseNoradId(settings.norad_id.toStdString(), setup.station.norad_id);
  // A folder set with SetOutboxes wins over the default. An empty default path means there is no
  // state folder.
  setup.outboxes = s.outboxes ? *s.outboxes : DefaultOutboxes(LiveSession::kProgramFolder);
  if (setup.outboxes.empty()) {
    refuse(QStringLiteral("no state folder for the outbox (HOME is not set)"));
    return;
  }
  if (!settings.ca_file.isEmpty()) setup.ca_file = ToPath(settings.ca_file);
  setup.timing.first_retry = s.first_retry;

  // ShareServers can open only some of the URLs, and each refused URL gets a failure message. If
  // none opened, nothing is kept and open_settings stays empty, so the next Open with the same
  // settings tries again.
  auto opened = std::make_unique<ShareServers>(setup);
  for (const ShareServers::NotOpened& refused : opened->Refused()) {
    model_.AddMessage({ToQString(refused.url) + QStringLiteral(": not shared: ") +
                           ShownName(ToQString(refused.problem)),
                       MessageKind::kFailure});
  }
  if (opened->Servers().empty()) return;
  s.urls.clear();
  for (const auto& server : opened->Servers()) {
    const QString url = ToQString(server->Url());
    s.urls.append(url);
    // A server whose outbox still holds frames from an earlier session says how many, since they
    // go out first.
    if (const std::int64_t earlier = server->Counts().waiting; earlier > 0) {
      model_.AddMessage(
          url + QStringLiteral(": %1 frames waiting in the outbox from an earlier session, sent first")
                    .arg(earlier));
    }
  }
  s.names = ShortNames(s.urls);
  // One empty failure per open server, matching `urls` index for index.
  s.last_failures = QStringList(s.urls.size(), QString());
  s.open_settings = settings;
  model_.AddMessage(QStringLiteral("sharing each beacon with %1 as %2")
                        .arg(s.urls.join(QStringLiteral(", ")), settings.call_sign));
  {
    // The servers are published last, under the lock, once urls, names and last_failures are
    // ready. Only from here on does BeaconAppended pass beacons to them.
    const std::lock_guard lock(s.mutex);
    s.servers = std::move(opened);
  }
  // The timer is started, and Look runs at once, so the status line shows the servers without
  // waiting kLookIntervalMs (250 ms).
  s.look.start();
  Look();
}

// The servers are moved out under the lock but destroyed after it is released, so the decoding
// thread is not kept waiting while their threads end.
void WindowSharing::Close() {
  state_->look.stop();
  std::unique_ptr<ShareServers> closing;
  {
    const std::lock_guard lock(state_->mutex);
    closing = std::move(state_->servers);
  }
  // Each server's thread ends here, outside the lock the decoding thread waits on.
  closing.reset();
  // open_settings is cleared so that a later Open with the same settings does not take the early
  // return.
  state_->open_settings = {};
}

// Left-out beacons are reported as the growth since SessionStarted. For example, 3 at the start
// and 10 now gives "7 beacons…", and the told count becomes 10. Look then closes the servers if
// nothing waits.
void WindowSharing::SessionEnded() {
  State& s = *state_;
  s.receiving = false;
  if (!Sharing()) return;
  const std::int64_t left_out = s.servers->LeftOut();
  if (left_out > s.left_out_told) {
    model_.AddMessage(QStringLiteral("%1 beacons without a reception stamp left out of sharing")
                          .arg(left_out - s.left_out_told));
    s.left_out_told = left_out;
  }
  Look();
}

// Called each timer tick, from Open and from SessionEnded. It drains the events of each server in
// order and builds the status line from the servers' counts.
void WindowSharing::Look() {
  State& s = *state_;
  // Only this thread changes the servers: reading them needs no lock here.
  if (s.servers == nullptr) return;
  const auto& servers = s.servers->Servers();
  QStringList standing;
  bool all_delivered = true;
  std::vector<ShareCounts> counts;
  for (std::size_t i = 0; i < servers.size(); ++i) {
    const auto at = static_cast<qsizetype>(i);
    for (const ShareEvent& e : servers[i]->TakeEvents()) {
      const bool failure =
          e.kind == ShareEvent::Kind::kRefused || e.kind == ShareEvent::Kind::kNotStored;
      model_.AddMessage({s.urls[at] + QStringLiteral(": ") + ToQString(ShareEventText(e)),
                         failure ? MessageKind::kFailure : MessageKind::kNote});
      // A "reached again" event clears the server's last failure. Any other event, a note as well
      // as a failure, puts its text there.
      if (e.kind == ShareEvent::Kind::kReachedAgain) {
        s.last_failures[at].clear();
      } else {
        s.last_failures[at] = ToQString(e.text);
      }
    }
    const ShareCounts c = servers[i]->Counts();
    counts.push_back(c);
    // Stays true only if every server has nothing waiting.
    all_delivered = all_delivered && c.waiting == 0;
    // For example: "a.org: 2 queued, 5 sent, 0 refused, 1 not stored (last failure: …)". The "not
    // stored" part appears only when that count is above zero, and the last failure only when one
    // is held.
    QString text = QStringLiteral("%1: %2 queued, %3 sent, %4 refused")
                       .arg(s.names[at])
                       .arg(c.waiting)
                       .arg(c.accepted)
                       .arg(c.refused);
    if (c.not_stored > 0) text += QStringLiteral(", %1 not stored").arg(c.not_stored);
    if (!s.last_failures[at].isEmpty()) {
      text += QStringLiteral(" (last failure: %1)").arg(s.last_failures[at]);
    }
    standing.append(text);
  }
  const QString shown = standing.join(QStringLiteral("; "));
  // During a session, or while any server still has frames queued, the line says "Sharing with"
  // and the servers stay open.
  if (s.receiving || !all_delivered) {
    model_.ShowSharing(QStringLiteral("Sharing with ") + shown);
    return;
  }
  // After the session, with nothing left to send: the outboxes are let go for other programs.
  model_.ShowSharing(QStringLiteral("Shared with ") + shown);
  // The counts were taken in the same pass, one per server, so index i here matches the server
  // shown above.
  for (std::size_t i = 0; i < servers.size(); ++i) {
    model_.AddMessage(s.urls[static_cast<qsizetype>(i)] +
                      QStringLiteral(": nothing left in the outbox: %1 sent, %2 refused")
                          .arg(counts[i].accepted)
                          .arg(counts[i].refused));
  }
  // The servers are closed and the timer stopped, so Look does not run again until a new Open.
  Close();
}

}  // namespace oribi2::ui
