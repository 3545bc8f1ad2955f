// SPDX-License-Identifier: GPL-3.0-or-later
#include "decoding/channel_values.h"
#include "live/live_source.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "decoding/decoder.h"
#include "live/live_session.h"
#include "support/live_options.h"
#include "support/frames.h"
#include "support/loopback_server.h"
#include "support/test_support.h"

#ifndef _WIN32
#include "support/pseudo_terminal.h"
#endif

namespace oribi2 {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::LoopbackServer;
using Kind = SourceEvent::Kind;
using std::chrono::milliseconds;
using std::chrono::seconds;

// Next gives the current wait and doubles it for the next call, capped at 30 s: doubling 16 would
// reach 32, so the sixth and later calls give 30. Reset starts again at 1 s.
TEST(RetryDelayTest, DoublesFromOneSecondToThirty) {
  RetryDelay delay;
  std::vector<long> got;
  // count() comes out in whole seconds, which the seconds(1) comparison after Reset bears out.
  for (int i = 0; i < 7; ++i) got.push_back(static_cast<long>(delay.Next().count()));
  EXPECT_EQ(got, (std::vector<long>{1, 2, 4, 8, 16, 30, 30}));
  delay.Reset();
  EXPECT_EQ(delay.Next(), seconds(1));
}

// One source text, with the message ParseLiveSource should give and, when it parses, the name
// SourceName gives for its capture.
struct SpecCase {
  const char* text;
  const char* problem;  // "" when the text names a source
  const char* name;     // of its capture
};

class SourceSpecTest : public ::testing::TestWithParam<SpecCase> {};

TEST_P(SourceSpecTest, ParsesOrSaysWhy) {
  std::string problem;
  // Failure comes back only through the problem string; the returned address is checked only when
  // that string is empty.
  const LiveSourceAddress address = ParseLiveSource(GetParam().text, problem);
  EXPECT_EQ(problem, GetParam().problem);
  if (problem.empty()) {
    EXPECT_EQ(SourceName(address), GetParam().name);
  }
}

// Without brackets an IPv6 host still splits at the last colon, so tcp:::1:8001 gives host ::1 and
// port 8001; an opening bracket needs its closing one followed by a colon. Serial sources are
// named by the device's file name, followed logs by the log's.
INSTANTIATE_TEST_SUITE_P(
    Live, SourceSpecTest,
    ::testing::Values(SpecCase{"tcp:localhost:8001", "", "localhost-8001"},
                      SpecCase{"tcp:::1:8001", "", "::1-8001"},
                      SpecCase{"tcp:[::1]:8001", "", "::1-8001"},
                      SpecCase{"tcp:[::1]8001", "tcp: needs HOST:PORT, an IPv6 address in brackets: [::1]:8001", ""},
                      SpecCase{"tcp:[::1:8001", "tcp: needs HOST:PORT, an IPv6 address in brackets: [::1]:8001", ""},
                      SpecCase{"serial:/dev/ttyUSB0:9600", "", "ttyUSB0"},
                      SpecCase{"file:/logs/pass.kss", "", "pass.kss"},
                      SpecCase{"tcp:localhost", "tcp: needs HOST:PORT", ""},
                      SpecCase{"tcp:localhost:0", "tcp: needs a port of 1 to 65535", ""},
                      SpecCase{"tcp:localhost:80x", "tcp: needs a port of 1 to 65535", ""},
                      SpecCase{"serial:/dev/ttyS0:fast", "serial: needs a baud rate", ""},
                      // Wraps to 9600 when narrowed to 32 bits.
                      SpecCase{"serial:/dev/ttyS0:4294976896",
                               "serial: 4294976896 baud is not a rate this system can set", ""},
                      SpecCase{"file:", "file: needs a log", ""},
                      SpecCase{"udp:x:1",
                               "a source is tcp:HOST:PORT, serial:DEVICE:BAUD or file:LOG", ""}));

// What a source gave over a while: its bytes and its events, in order.
struct Polled {
  Bytes bytes;
  std::vector<SourceEvent> events;
  // Just the kinds, so a sequence of events is compared in one expectation without their errors or
  // delays.
  std::vector<Kind> Kinds() const {
    std::vector<Kind> k;
    for (const auto& e : events) k.push_back(e.kind);
    return k;
  }
};

// Polls until `done` holds or `limit` has passed.
template <typename Done>
void PollUntil(LiveSource& source, Polled& got, Done done, milliseconds limit = seconds(10)) {
  // Each Poll waits at most 50 ms, so `done` is checked often; if it already holds nothing is
  // polled, and when the limit passes the loop just ends, leaving the expectations that follow to
  // fail instead of hanging.
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!done() && std::chrono::steady_clock::now() < until) {
    source.Poll(milliseconds(50), got.bytes, got.events);
  }
}

TEST(FollowedLogTest, FollowsGrowthTruncationReplacementAndRemoval) {
  testing::TempDir dir;
  const fs::path log = dir / "pass.kss";
  const Bytes first = testing::Kiss(testing::Beacon(1));
  const Bytes second = testing::Kiss(testing::Beacon(2));
  testing::WriteFile(log, first);
  auto source = MakeFollowedLog({log});
  Polled got;
  // The first poll that finds the log reports it as connected and reads it from its start.
  PollUntil(*source, got, [&] { return got.bytes.size() == first.size(); });
  EXPECT_EQ(got.bytes, first);
  EXPECT_EQ(got.Kinds(), std::vector{Kind::kConnected});

  // The read offset survives a rewrite of the same file, so only the new tail arrives and the
  // total becomes first followed by second.
  testing::WriteFile(log, testing::Join({first, second}));  // grows (same file, rewritten)
  PollUntil(*source, got, [&] { return got.bytes.size() == first.size() + second.size(); });
  EXPECT_EQ(got.bytes, testing::Join({first, second}));

  got = {};
  // A log shorter than what was already read counts as truncated: reading starts over at its
  // beginning, and the event ends the stream so a half-read frame is dropped.
  testing::WriteFile(log, second);  // shorter than what was read
  PollUntil(*source, got, [&] { return got.bytes.size() == second.size(); });
  EXPECT_EQ(got.bytes, second);
  EXPECT_EQ(got.Kinds(), std::vector{Kind::kLogTruncated});
  EXPECT_TRUE(got.events[0].EndsStream());

  got = {};
  testing::WriteFile(dir / "new.kss", first);
  // Another file renamed over the name is a replacement and is read from its start, not from the
  // old offset.
  fs::rename(dir / "new.kss", log);  // rotated: another file under the name
  PollUntil(*source, got, [&] { return got.bytes.size() == first.size(); });
  EXPECT_EQ(got.bytes, first);
  EXPECT_EQ(got.Kinds(), std::vector{Kind::kLogReplaced});

  got = {};
  fs::remove(log);
  // Removal gives kLogGone and no bytes; `got` is not cleared before the log returns, so both
  // events are expected at the end.
  PollUntil(*source, got, [&] { return !got.events.empty(); });
  EXPECT_EQ(got.Kinds(), std::vector{Kind::kLogGone});
  testing::WriteFile(log, second);
  PollUntil(*source, got, [&] { return got.bytes.size() == second.size(); });
  EXPECT_EQ(got.Kinds(), (std::vector{Kind::kLogGone, Kind::kLogReplaced}));
}

// Feeds what a source gives to a session, as a front end does.
struct Receiver {
  testing::FixedTimeSource time;
  testing::TempDir dir;
  Decoder decoder{&time};
  LiveSession session{decoder, nullptr, testing::SessionOptions("tnc", dir.path())};
  std::vector<LiveEvent::Kind> session_events;

  // Passes all the polled bytes before ending the stream once for each event that ends one, so a
  // frame cut by a loss is seen as cut. Only the bytes are cleared; the events stay for the test,
  // and beacon events are left out of session_events.
  void Take(Polled& got) {
    session.Receive(got.bytes);
    for (const SourceEvent& e : got.events) {
      if (e.EndsStream()) session.EndStream();
    }
    for (const LiveEvent& e : session.TakeEvents()) {
      if (e.kind != LiveEvent::Kind::kBeacon) session_events.push_back(e.kind);
    }
    got.bytes.clear();
  }
};

TEST(TcpSourceTest, ServerClosingInTheMiddleOfAFrame) {
  LoopbackServer server;
  auto source = MakeTcpSource({"127.0.0.1", server.Port()});
  Receiver rx;
  Polled got;
  PollUntil(*source, got, [&] { return !got.events.empty(); });
  ASSERT_EQ(got.Kinds(), std::vector{Kind::kConnected});
  server.Accept();
  const Bytes beacon = testing::Kiss(testing::Beacon(1));
  const Bytes cut = testing::Kiss(testing::Beacon(2));
  // A whole beacon, then a second one without its final byte, so the hangup comes inside a frame.
  server.Send(testing::Join({beacon, Bytes(cut.begin(), cut.end() - 1)}));
  server.Hangup();
  PollUntil(*source, got, [&] { return got.events.size() == 2; });
  rx.Take(got);
  ASSERT_EQ(got.Kinds(), (std::vector{Kind::kConnected, Kind::kLost}));
  EXPECT_FALSE(got.events[1].error);  // closed by the other side
  EXPECT_EQ(got.events[1].retry_in, seconds(1));
  EXPECT_EQ(DescribeSourceEvent(got.events[1]),
            "connection closed by the other side; trying again in 1 s");
  EXPECT_EQ(rx.decoder.RecordCount(), 1);
  // The whole beacon makes the one record and the unfinished one only a kFrameCut, because Take
  // ended the stream after its bytes.
  EXPECT_EQ(rx.session_events, std::vector{LiveEvent::Kind::kFrameCut});

  // Back after a second: the next frames are whole again.
  PollUntil(*source, got, [&] { return got.events.size() == 3; });
  EXPECT_EQ(got.events.back().kind, Kind::kConnected);
  server.Accept();
  server.Send(testing::Kiss(testing::Beacon(3)));
  PollUntil(*source, got, [&] { return !got.bytes.empty(); });
  rx.Take(got);
  rx.session.Stop();
  ASSERT_EQ(rx.decoder.RecordCount(), 2);
  // Record 2 holds beacon 3, so nothing of the cut frame was joined to later bytes.
  EXPECT_EQ(ChannelValue(rx.decoder.Records(2), 0), 3);
}

TEST(TcpSourceTest, ServerThatAcceptsAndNeverSendsKeepsTheSourceWaiting) {
  LoopbackServer server;
  auto source = MakeTcpSource({"127.0.0.1", server.Port()});
  Polled got;
  PollUntil(*source, got, [&] { return !got.events.empty(); });
  server.Accept();
  // A condition that never holds makes PollUntil poll for the full 1.5 s; an open but silent
  // connection gives no further event in that time.
  PollUntil(*source, got, [] { return false; }, milliseconds(1500));
  EXPECT_EQ(got.Kinds(), std::vector{Kind::kConnected});
  EXPECT_TRUE(got.bytes.empty());
}

TEST(TcpSourceTest, RandomBytesMakeNoRecordAndBreakNothing) {
  LoopbackServer server;
  auto source = MakeTcpSource({"127.0.0.1", server.Port()});
  Receiver rx;
  Polled got;
  PollUntil(*source, got, [&] { return !got.events.empty(); });
  server.Accept();
  std::mt19937 rng(5);
  // One MiB from a fixed seed, so every run sends the same noise.
  Bytes noise(1 << 20);
  for (auto& b : noise) b = static_cast<std::uint8_t>(rng());
  server.Send(noise);
  server.Send(testing::Kiss(testing::Beacon(7)));
  std::size_t received = 0;
  PollUntil(*source, got, [&] {
    // Bytes are counted before Take clears them, and reach the session as they arrive, noise first
    // and the beacon last.
    received += got.bytes.size();
    rx.Take(got);
    return rx.decoder.RecordCount() > 0;
  });
  rx.session.Stop();
  ASSERT_EQ(rx.decoder.RecordCount(), 1);
  EXPECT_EQ(ChannelValue(rx.decoder.Records(1), 0), 7);
  EXPECT_EQ(received, noise.size() + testing::Kiss(testing::Beacon(7)).size());
}

TEST(TcpSourceTest, BracketedIpv6AddressReachesAServerOnIpv6Loopback) {
  // A server on ::1, reachable only if the brackets were taken off the host when parsing.
  LoopbackServer server("::1");
  std::string problem;
  const LiveSourceAddress address =
      ParseLiveSource("tcp:[::1]:" + std::to_string(server.Port()), problem);
  ASSERT_EQ(problem, "");
  EXPECT_EQ(std::get<TcpAddress>(address).host, "::1");
  auto source = MakeLiveSource(address);
  Polled got;
  PollUntil(*source, got, [&] { return !got.events.empty(); });
  ASSERT_EQ(got.Kinds(), std::vector{Kind::kConnected}) << DescribeSourceEvent(got.events[0]);
  server.Accept();
  const Bytes beacon = testing::Kiss(testing::Beacon(1));
  server.Send(beacon);
  PollUntil(*source, got, [&] { return got.bytes.size() == beacon.size(); });
  EXPECT_EQ(got.bytes, beacon);
}

TEST(TcpSourceTest, NameThatCannotBeResolvedSaysSo) {
  // .invalid is a name no resolver may answer for.
  auto source = MakeTcpSource({"no-such-host.invalid", 8001});
  Polled got;
  PollUntil(*source, got, [&] { return !got.events.empty(); });
  ASSERT_EQ(got.Kinds(), std::vector{Kind::kConnectFailed});
  const std::string said = DescribeSourceEvent(got.events[0]);
  // rfind at position 0 checks that the message starts with this prefix; the rest is the
  // resolver's own text.
  EXPECT_EQ(said.rfind("cannot resolve no-such-host.invalid: ", 0), 0u) << said;
  EXPECT_TRUE(said.ends_with("; trying again in 1 s")) << said;
}

// A server that hangs up at once is asked again after 1, 2, 4 s; one that delivered a frame
// has proved itself, and after it the delays start from 1 s again.
TEST(TcpSourceTest, ServerThatHangsUpAtOnceIsAskedLessAndLessOften) {
  LoopbackServer server;
  auto source = MakeTcpSource({"127.0.0.1", server.Port()});
  Polled got;
  std::vector<long> delays;
  // One connection: wait for kConnected, accept, send if given anything, hang up, then keep the
  // retry delay carried by the kLost that follows.
  auto connection = [&](const Bytes& sent) {
    const std::size_t before = got.events.size();
    PollUntil(*source, got, [&] { return got.events.size() > before; });
    ASSERT_EQ(got.events.back().kind, Kind::kConnected) << DescribeSourceEvent(got.events.back());
    server.Accept();
    if (!sent.empty()) server.Send(sent);
    server.Hangup();
    PollUntil(*source, got, [&] { return got.events.size() > before + 1; });
    ASSERT_EQ(got.events.back().kind, Kind::kLost);
    delays.push_back(static_cast<long>(got.events.back().retry_in.count()));
  };
  connection({});
  connection({});
  connection(testing::Kiss(testing::Beacon(1)));
  connection({});
  // Two empty connections give 1 and 2; the delivered beacon resets the delay, so that loss gives
  // 1 again and the next empty one 2.
  EXPECT_EQ(delays, (std::vector<long>{1, 2, 1, 2}));
}

#ifndef _WIN32

// Windows' socket errors compare equal to no std::errc in MinGW's library: POSIX only.
TEST(TcpSourceTest, RefusedConnectionsAreTriedAgainLater) {
  LoopbackServer server;
  const std::uint16_t port = server.Port();
  // The port was just free and nothing listens on it now, so each attempt is refused.
  server.StopListening();
  auto source = MakeTcpSource({"127.0.0.1", port});
  Polled got;
  // The two failures are one first retry delay of 1 s apart, well within the 5 s limit.
  PollUntil(*source, got, [&] { return got.events.size() == 2; }, seconds(5));
  ASSERT_EQ(got.Kinds(), (std::vector{Kind::kConnectFailed, Kind::kConnectFailed}));
  EXPECT_EQ(got.events[0].error, std::errc::connection_refused);
  EXPECT_EQ(got.events[0].retry_in, seconds(1));
  EXPECT_EQ(got.events[1].retry_in, seconds(2));
  EXPECT_EQ(DescribeSourceEvent(got.events[1]),
            got.events[1].error.message() + "; trying again in 2 s");
}

TEST(SerialSourceTest, LineThatGoesAwayAndComesBack) {
  testing::TempDir dir;
  const fs::path device = dir / "tnc";
  auto tnc = std::make_unique<testing::PseudoTerminal>(device);
  auto source = MakeSerialSource({device.string(), 9600});
  Receiver rx;
  Polled got;
  PollUntil(*source, got, [&] { return !got.events.empty(); });
  ASSERT_EQ(got.Kinds(), std::vector{Kind::kConnected});
  const Bytes cut = testing::Kiss(testing::Beacon(2));
  // One whole beacon, then all but the last three bytes of another, so closing the line cuts a
  // frame.
  tnc->Send(testing::Join({testing::Kiss(testing::Beacon(1)), Bytes(cut.begin(), cut.end() - 3)}));
  // Waits for the sent bytes before closing, so the loss is reported after them.
  PollUntil(*source, got, [&] { return got.bytes.size() >= 2 * cut.size() - 3; });
  tnc->Close();
  PollUntil(*source, got, [&] { return got.events.size() == 2; });
  ASSERT_EQ(got.Kinds(), (std::vector{Kind::kConnected, Kind::kLost}));
  rx.Take(got);
  EXPECT_EQ(rx.decoder.RecordCount(), 1);
  EXPECT_EQ(rx.session_events, std::vector{LiveEvent::Kind::kFrameCut});

  // A new terminal at the same path, which the source opens after its retry delay.
  tnc = std::make_unique<testing::PseudoTerminal>(device);
  PollUntil(*source, got, [&] { return got.events.size() == 3; });
  ASSERT_EQ(got.events.back().kind, Kind::kConnected);
  tnc->Send(testing::Kiss(testing::Beacon(3)));
  // Take runs inside the condition, so each poll's bytes reach the session at once.
  PollUntil(*source, got, [&] {
    rx.Take(got);
    return rx.decoder.RecordCount() == 2;
  });
  EXPECT_EQ(ChannelValue(rx.decoder.Records(2), 0), 3);
}

// A TNC not plugged in yet: waited for by name, and opened once it is there.
TEST(SerialSourceTest, MissingDeviceIsTriedAgain) {
  testing::TempDir dir;
  const fs::path device = dir / "tnc";
  auto source = MakeSerialSource({device.string(), 9600});
  Polled got;
  PollUntil(*source, got, [&] { return !got.events.empty(); });
  ASSERT_EQ(got.Kinds(), std::vector{Kind::kConnectFailed});
  // A missing device is a failed connect with no_such_file_or_directory, described as waiting for
  // the device.
  EXPECT_EQ(got.events[0].error, std::errc::no_such_file_or_directory);
  EXPECT_EQ(DescribeSourceEvent(got.events[0]),
            "waiting for the device " + device.string() + "; trying again in 1 s");
  testing::PseudoTerminal tnc(device);
  PollUntil(*source, got, [&] { return got.events.size() == 2; });
  ASSERT_EQ(got.Kinds(), (std::vector{Kind::kConnectFailed, Kind::kConnected}));
  EXPECT_EQ(DescribeSourceEvent(got.events[1]), "open");
  const Bytes beacon = testing::Kiss(testing::Beacon(1));
  tnc.Send(beacon);
  PollUntil(*source, got, [&] { return got.bytes.size() == beacon.size(); });
  EXPECT_EQ(got.bytes, beacon);
}

// A followed log that becomes a link to an endless device is not read: only a regular file
// is followed, and a regular file under the name again is followed from its start.
TEST(FollowedLogTest, LogThatBecomesALinkToADeviceIsNotRead) {
  testing::TempDir dir;
  const fs::path log = dir / "pass.kss";
  const Bytes first = testing::Kiss(testing::Beacon(1));
  testing::WriteFile(log, first);
  auto source = MakeFollowedLog({log});
  Polled got;
  PollUntil(*source, got, [&] { return got.bytes.size() == first.size(); });
  // A link under the log's name that leads to /dev/zero, which would give bytes without end if
  // read.
  fs::create_symlink("/dev/zero", dir / "link");
  fs::rename(dir / "link", log);
  PollUntil(*source, got, [] { return false; }, milliseconds(1000));
  EXPECT_EQ(got.bytes, first);
  // The swap is seen as a replacement, then the target is found not to be a regular file, and no
  // byte of it is read.
  ASSERT_EQ(got.Kinds(), (std::vector{Kind::kConnected, Kind::kLogReplaced, Kind::kLogGone}));
  EXPECT_EQ(DescribeSourceEvent(got.events[2]), "the log is no regular file; waiting for one");

  const Bytes second = testing::Kiss(testing::Beacon(2));
  testing::WriteFile(dir / "new.kss", second);
  fs::rename(dir / "new.kss", log);
  // A regular file under the name again is read from its start and reported as connected.
  PollUntil(*source, got, [&] { return got.bytes.size() == first.size() + second.size(); });
  EXPECT_EQ(got.bytes, testing::Join({first, second}));
  EXPECT_EQ(got.events.back().kind, Kind::kConnected);
}

#endif

}  // namespace
}  // namespace oribi2
