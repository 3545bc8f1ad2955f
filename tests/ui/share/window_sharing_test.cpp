// SPDX-License-Identifier: GPL-3.0-or-later
// A live session in the window sharing its beacons with real SiDS servers on loopback
// (support/sids_server.py), fed by a KISS TCP server as the live reception tests feed it.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QTest>
#include <chrono>
#include <string>
#include <vector>

#include "decoding/utc_text.h"
#include "share/outbox.h"
#include "share/sids_form.h"
#include "support/sids_server.h"
#include "ui/live/live_fixture.h"
#include "ui/share/share_dialog.h"
#include "ui/share/window_sharing.h"
#include "ui/window/messages_dialog.h"
#include "ui_test_support.h"

namespace oribi2::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kDeliveryMs = 15000;

class WindowSharingTest : public LiveReceiverTest {
 protected:
  WindowSharingTest() {
    Sharing().SetOutboxes(outboxes_);
    Sharing().SetFirstRetry(50ms);
  }

  ui::WindowSharing& Sharing() { return window_->Commands().Sharing(); }
  // As File > "Share Frames…" accepted with `servers`.
  void ShareWith(const std::vector<std::string>& servers) {
    ui::ShareSettings settings{{}, "DL1ABC", "52.52,13.405", "99999", ""};
    for (const std::string& url : servers) settings.servers.append(QString::fromStdString(url));
    ui::FixedShareQuestion question(settings);
    Sharing().SetQuestion(&question);
    Action("ShareFramesAction")->trigger();
    Sharing().SetQuestion(nullptr);
  }
  // Beacons 1 to `count`, a second apart, each shown before the next is sent.
  void Receive(TncServer& tnc, std::uint32_t count) {
    for (std::uint32_t n = 1; n <= count; ++n) {
      clock_.Advance(1s);
      tnc.Send(Kiss(Beacon(n)));
      ASSERT_TRUE(WaitForRecords(n));
    }
  }
  // The POST a server is to take for record `n`, beacon `n`, as the test server notes it.
  std::string Post(std::int64_t n) const {
    const StationSettings station{"DL1ABC", 52.52, 13.405, 99999};
    // The AX.25 frame as received, without its KISS command byte.
    const Bytes beacon = Beacon(static_cast<std::uint32_t>(n));
    const SharedFrame frame{decoder_.Records(n).time.Millis(), {beacon.begin() + 1, beacon.end()}};
    return "application/x-www-form-urlencoded " + SidsForm(station, frame);
  }
  std::vector<const ui::Message*> MessagesWith(const QString& part) const {
    std::vector<const ui::Message*> found;
    for (const ui::Message& m : window_->Model().Messages()) {
      if (m.text.contains(part)) found.push_back(&m);
    }
    return found;
  }
  static QString Q(const std::string& text) { return QString::fromStdString(text); }

  fs::path outboxes_ = dir_ / "outboxes";
};

TEST_F(WindowSharingTest, EachBeaconGoesToEveryServerAndTheStatusSaysHowEachStands) {
  SidsServer taking(dir_ / "taking", {});
  // Fails the first POST, refuses the frame when tried again, takes the rest.
  SidsServer picky(dir_ / "picky", {.answers = "503,400,201"});
  ShareWith({taking.Url(), picky.Url()});
  EXPECT_EQ(StatusLine()->text(), Q("Sharing each beacon received live with " + taking.Url() +
                                    ", " + picky.Url() + " as DL1ABC"));

  TncServer tnc;
  StartTcp(tnc.Port());
  ASSERT_TRUE(tnc.Accept());
  Receive(tnc, 3);

  const QString taking_part = QStringLiteral("127.0.0.1:%1: 0 queued, 3 sent, 0 refused")
                                  .arg(taking.Port());
  const QString picky_part =
      QStringLiteral("127.0.0.1:%1: 0 queued, 2 sent, 1 refused "
                     "(last failure: HTTP 400: frame not wanted)")
          .arg(picky.Port());
  // After the live session's own status, which goes on.
  ASSERT_TRUE(WaitForStatus(" | Sharing with " + taking_part + "; " + picky_part, kDeliveryMs))
      << StatusLine()->text().toStdString();
  EXPECT_TRUE(StatusLine()->text().startsWith(QStringLiteral("127.0.0.1:%1: connected; 3 beacons")
                                                  .arg(tnc.Port())))
      << StatusLine()->text().toStdString();

  // In order, with the capture's reception stamps; the refused frame was not taken.
  EXPECT_EQ(taking.Posts(), (std::vector<std::string>{Post(1), Post(2), Post(3)}));
  EXPECT_EQ(picky.Posts(), (std::vector<std::string>{Post(2), Post(3)}));
  EXPECT_NE(Post(1).find("&source=DL1ABC&timestamp=" +
                         FormEscaped(UtcText(decoder_.Records(1).time.Millis(), UtcForm::kIso))),
            std::string::npos)
      << Post(1);

  // The failure that is tried again is told; the refusal is a failure, and opens the list.
  EXPECT_EQ(MessagesWith(Q(picky.Url() + ": not delivered: HTTP 503: frame not wanted; trying "
                                         "again in 50 ms"))
                .size(),
            1u);
  const QString refused = Q(picky.Url() + ": frame of " +
                            UtcText(decoder_.Records(1).time.Millis(), UtcForm::kIso) +
                            " refused: HTTP 400: frame not wanted");
  ASSERT_EQ(MessagesWith(refused).size(), 1u);
  EXPECT_EQ(MessagesWith(refused)[0]->kind, ui::MessageKind::kFailure);
  const auto* messages = window_->findChild<ui::MessagesDialog*>();
  ASSERT_NE(messages, nullptr);
  EXPECT_TRUE(messages->isVisible());

  ASSERT_TRUE(Live().Stop());
  Settle();
  // Nothing left to send: the outboxes are let go, for the batch tool say.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Sharing().Sharing(); }, kDeliveryMs));
  EXPECT_TRUE(StatusLine()->text().endsWith(" | Shared with " + taking_part + "; " + picky_part))
      << StatusLine()->text().toStdString();
  EXPECT_EQ(MessagesWith(Q(taking.Url() + ": nothing left in the outbox: 3 sent, 0 refused")).size(),
            1u);
  EXPECT_EQ(MessagesWith(Q(picky.Url() + ": nothing left in the outbox: 2 sent, 1 refused")).size(),
            1u);
  for (const std::string& url : {taking.Url(), picky.Url()}) {
    std::string problem;
    EXPECT_NE(Outbox::Open(OutboxFolder(outboxes_, url), problem), nullptr) << problem;
  }
}

TEST_F(WindowSharingTest, FramesWaitWhileTheServerIsDownAndGoWhenItIsBack) {
  SidsServer gone(dir_ / "gone", {});
  const std::uint16_t port = gone.Port();
  const std::string url = gone.Url();
  gone.Stop();
  ShareWith({url});

  TncServer tnc;
  StartTcp(tnc.Port());
  ASSERT_TRUE(tnc.Accept());
  // The panel shows each beacon as it comes, the server or not.
  Receive(tnc, 2);
  EXPECT_EQ(Shown(0), "2");
  const QString waiting = QStringLiteral("127.0.0.1:%1: 2 queued, 0 sent, 0 refused (last failure: ")
                              .arg(port);
  ASSERT_TRUE(WaitForStatus(waiting, kDeliveryMs)) << StatusLine()->text().toStdString();
  // Frames waiting are no failure: they are in the outbox.
  for (const ui::Message& m : window_->Model().Messages()) {
    EXPECT_EQ(m.kind, ui::MessageKind::kNote) << m.text.toStdString();
  }
  EXPECT_FALSE(MessagesWith(Q(url + ": not delivered: ")).empty());

  // The servers go on after the session.
  ASSERT_TRUE(Live().Stop());
  Settle();
  EXPECT_TRUE(Sharing().Sharing());
  EXPECT_TRUE(StatusLine()->text().contains(" | Sharing with " + waiting))
      << StatusLine()->text().toStdString();

  SidsServer back(dir_ / "back", {.port = port});
  ASSERT_TRUE(WaitForStatus(QStringLiteral(" | Shared with 127.0.0.1:%1: 0 queued, 2 sent, 0 refused")
                                .arg(port),
                            kDeliveryMs))
      << StatusLine()->text().toStdString();
  EXPECT_EQ(back.Posts(), (std::vector<std::string>{Post(1), Post(2)}));
  EXPECT_EQ(MessagesWith(Q(url + ": delivering again")).size(), 1u);
}

TEST_F(WindowSharingTest, NothingIsSharedUntilServersAreSet) {
  TncServer tnc;
  StartTcp(tnc.Port());
  ASSERT_TRUE(tnc.Accept());
  Receive(tnc, 1);
  EXPECT_FALSE(Sharing().Sharing());
  EXPECT_FALSE(StatusLine()->text().contains("Shar")) << StatusLine()->text().toStdString();
  ASSERT_TRUE(Live().Stop());
  Settle();
  EXPECT_FALSE(fs::exists(outboxes_));
}

}  // namespace
}  // namespace oribi2::testing
