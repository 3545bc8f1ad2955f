// SPDX-License-Identifier: GPL-3.0-or-later
// The sender against a real SiDS server on loopback, over HTTP and HTTPS; delays made short.
#include "share/share_server.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/sids_server.h"
#include "support/test_support.h"

namespace oribi2 {
namespace {

using namespace std::chrono_literals;
using testing::SidsServer;
using testing::TempDir;

// Call sign, latitude, longitude and catalogue number, in the order SidsForm writes them.
const StationSettings kStation{"DL1ABC", 52.52, 13.405, 99999};

// Frames are ten seconds apart, and each ends with its index so every frame differs.
std::vector<SharedFrame> Frames(int count) {
  std::vector<SharedFrame> frames;
  for (int i = 0; i < count; ++i) {
    frames.push_back({1797172267412 + i * 10000, {0x86, 0xA2, 0x40, static_cast<std::uint8_t>(i)}});
  }
  return frames;
}

// What the server must hold: each frame's form, in order.
std::vector<std::string> Posted(const std::vector<SharedFrame>& frames) {
  std::vector<std::string> posts;
  for (const SharedFrame& f : frames) {
    posts.push_back("application/x-www-form-urlencoded " + SidsForm(kStation, f));
  }
  return posts;
}

// Retries start at 5 ms and double up to 40 ms, so the tests run fast.
ShareServerOptions OptionsFor(const std::string& url, const std::filesystem::path& outbox) {
  ShareServerOptions options;
  options.url = url;
  options.outbox_folder = outbox;
  options.station = kStation;
  options.timing.first_retry = 5ms;
  options.timing.longest_retry = 40ms;
  options.timing.sync_interval = 10ms;
  options.timing.answer_limit = 5s;
  return options;
}

std::vector<ShareEvent::Kind> KindsOf(const std::vector<ShareEvent>& events) {
  std::vector<ShareEvent::Kind> kinds;
  for (const ShareEvent& e : events) kinds.push_back(e.kind);
  return kinds;
}

TEST(ShareServerTest, DeliversEveryFrameInOrder) {
  TempDir dir;
  SidsServer server(dir / "server", {});
  const auto frames = Frames(20);
  ShareServer sharing(OptionsFor(server.Url(), dir / "outbox"));
  ASSERT_EQ(sharing.Problem(), "");
  for (const SharedFrame& f : frames) sharing.Offer(f);
  ASSERT_TRUE(sharing.WaitUntilDone(30s));
  sharing.Stop();
  EXPECT_EQ(server.Posts(), Posted(frames));
  const ShareCounts counts = sharing.Counts();
  EXPECT_EQ(counts.accepted, 20);
  EXPECT_EQ(counts.waiting, 0);
  // A run with no failures or refusals leaves no events.
  EXPECT_TRUE(sharing.TakeEvents().empty());
}

TEST(ShareServerTest, ARefusedFrameIsCountedWithTheServersAnswerAndNotSentAgain) {
  TempDir dir;
  // The first post gets 400 and later ones 201; only accepted posts show up in Posts().
  SidsServer server(dir / "server", {.answers = "400,201"});
  const auto frames = Frames(3);
  {
    ShareServer sharing(OptionsFor(server.Url(), dir / "outbox"));
    for (const SharedFrame& f : frames) sharing.Offer(f);
    ASSERT_TRUE(sharing.WaitUntilDone(30s));
    sharing.Stop();
    EXPECT_EQ(sharing.Counts().refused, 1);
    EXPECT_EQ(sharing.Counts().accepted, 2);
    const auto events = sharing.TakeEvents();
    // A refusal gives one kRefused event carrying the server's status and the frame's time. The
    // frame is not retried and does not wait in the next run.
    ASSERT_EQ(KindsOf(events), std::vector{ShareEvent::Kind::kRefused});
    EXPECT_EQ(events[0].text, "HTTP 400: frame not wanted");
    EXPECT_EQ(events[0].millis, frames[0].millis);
  }
  EXPECT_EQ(server.Posts(), Posted({frames[1], frames[2]}));
  ShareServer again(OptionsFor(server.Url(), dir / "outbox"));
  EXPECT_EQ(again.Counts().waiting, 0);
}

TEST(ShareServerTest, TriesAFailingServerAgainWithDoublingDelays) {
  TempDir dir;
  // Three 5xx answers give kFailing events with delays of 5, 10 and 20 ms, then kReachedAgain on
  // the first 201. The second frame waits behind the first, so it adds no failures.
  SidsServer server(dir / "server", {.answers = "503,500,502,201"});
  const auto frames = Frames(2);
  ShareServer sharing(OptionsFor(server.Url(), dir / "outbox"));
  for (const SharedFrame& f : frames) sharing.Offer(f);
  ASSERT_TRUE(sharing.WaitUntilDone(30s));
  sharing.Stop();
  EXPECT_EQ(server.Posts(), Posted(frames));
  const auto events = sharing.TakeEvents();
  ASSERT_EQ(KindsOf(events),
            (std::vector{ShareEvent::Kind::kFailing, ShareEvent::Kind::kFailing,
                         ShareEvent::Kind::kFailing, ShareEvent::Kind::kReachedAgain}));
  EXPECT_EQ(events[0].text, "HTTP 503: frame not wanted");
  EXPECT_EQ(events[0].retry_in, 5ms);
  EXPECT_EQ(events[1].retry_in, 10ms);
  EXPECT_EQ(events[2].retry_in, 20ms);
  EXPECT_EQ(sharing.Counts().accepted, 2);
}

TEST(ShareServerTest, KeepsFramesWhileTheServerIsDownAndDeliversThemOnceItIsUp) {
  TempDir dir;
  std::uint16_t port = 0;
  {
    // Opening and closing a probe server finds a loopback port on which nothing listens.
    SidsServer probe(dir / "probe", {});
    port = probe.Port();
  }
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/api/telemetry/";
  const auto frames = Frames(5);
  ShareServer sharing(OptionsFor(url, dir / "outbox"));
  for (const SharedFrame& f : frames) sharing.Offer(f);
  // With no server up, every frame stays waiting and last_failure is set; once a server starts on
  // that port, the retries deliver all five.
  EXPECT_FALSE(sharing.WaitUntilDone(300ms));
  EXPECT_EQ(sharing.Counts().waiting, 5);
  EXPECT_NE(sharing.Counts().last_failure, "");
  SidsServer server(dir / "server", {.port = port});
  ASSERT_TRUE(sharing.WaitUntilDone(30s));
  sharing.Stop();
  EXPECT_EQ(server.Posts(), Posted(frames));
}

TEST(ShareServerTest, AStoppedRunLeavesItsFramesToTheNext) {
  TempDir dir;
  SidsServer server(dir / "server", {.answers = "503"});
  const auto frames = Frames(4);
  {
    ShareServer sharing(OptionsFor(server.Url(), dir / "outbox"));
    for (const SharedFrame& f : frames) sharing.Offer(f);
    // Stopping while the server answers 503 leaves all four frames in the outbox folder for the
    // next ShareServer.
    sharing.Stop();
    EXPECT_EQ(sharing.Counts().waiting, 4);
  }
  server.Stop();
  SidsServer working(dir / "working", {.port = server.Port()});
  ShareServer next(OptionsFor(server.Url(), dir / "outbox"));
  EXPECT_EQ(next.Counts().waiting, 4);
  // Offered again, as a capture shared again would be: still sent once each.
  for (const SharedFrame& f : frames) next.Offer(f);
  ASSERT_TRUE(next.WaitUntilDone(30s));
  next.Stop();
  EXPECT_EQ(working.Posts(), Posted(frames));
}

TEST(ShareServerTest, ChecksCertificatesAgainstTheAuthorityGiven) {
  TempDir dir;
  // Writes ca.pem into dir, which later serves as ca_file.
  testing::MakeTestAuthority(dir.path());
  SidsServer server(dir / "server", {.tls = true});
  const auto frames = Frames(2);
  {
    // The system's store does not know the test's authority: a failure, tried again.
    ShareServer sharing(OptionsFor(server.Url(), dir / "outbox"));
    for (const SharedFrame& f : frames) sharing.Offer(f);
    // However long the handshake takes on a busy machine.
    EXPECT_TRUE(testing::WaitFor([&] { return !sharing.Counts().last_failure.empty(); }));
    EXPECT_FALSE(sharing.WaitUntilDone(0ms));
    sharing.Stop();
    EXPECT_NE(sharing.Counts().last_failure.find("certificate"), std::string::npos)
        << sharing.Counts().last_failure;
  }
  EXPECT_TRUE(server.Posts().empty());
  ShareServerOptions options = OptionsFor(server.Url(), dir / "outbox");
  options.ca_file = dir / "ca.pem";
  // This run offers nothing: it delivers the frames the failed run left in the outbox once the
  // authority is given.
  ShareServer sharing(options);
  ASSERT_TRUE(sharing.WaitUntilDone(30s)) << sharing.Counts().last_failure;
  sharing.Stop();
  EXPECT_EQ(server.Posts(), Posted(frames));
}

TEST(ShareServerTest, OffersNeverWaitForASlowServer) {
  TempDir dir;
  // Each answer takes 200 ms, so all 250 offers return while the first post is still open.
  SidsServer server(dir / "server", {.delay_ms = 200});
  ShareCounts counts;
  {
    ShareServer sharing(OptionsFor(server.Url(), dir / "outbox"));
    const auto frames = Frames(250);
    for (const SharedFrame& f : frames) sharing.Offer(f);
    // All offered while the first POST is still unanswered; none lost on the way to the outbox.
    EXPECT_FALSE(sharing.WaitUntilDone(100ms));
    sharing.Stop();
    counts = sharing.Counts();
  }
  EXPECT_GT(counts.waiting, 0);
  // Every offer reaches the outbox, so accepted plus waiting is 250, and the next run reads back
  // the same waiting count.
  EXPECT_EQ(counts.accepted + counts.waiting, 250);
  ShareServer next(OptionsFor(server.Url(), dir / "outbox"));
  ASSERT_EQ(next.Problem(), "");
  EXPECT_EQ(next.Counts().waiting, counts.waiting);
}

}  // namespace
}  // namespace oribi2
