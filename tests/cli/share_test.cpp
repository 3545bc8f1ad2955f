// SPDX-License-Identifier: GPL-3.0-or-later
// The batch tool sharing as a user runs it: the real program, a real SiDS server on loopback,
// real signals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch/batch.h"
#include "loggen/log_generator.h"
#include "share/sids_form.h"
#include "cli/direwolf_tnc.h"
#include "support/child_process.h"
#include "support/frames.h"
#include "support/loopback_server.h"
#include "support/sids_server.h"
#include "support/test_support.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <random>
#include <regex>
#include <thread>

namespace oribi2 {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::Bytes;
using testing::Child;
using testing::Contains;
using testing::CountLines;
using testing::OnlyCapture;
using testing::SidsServer;
using testing::TempDir;
using testing::WaitFor;

// The same station, position and catalogue number as kSettings passes to the tool, so the forms
// PostsOf builds in-process can equal what the tool really posts.
const StationSettings kStation{"DL1ABC", 52.52, 13.405, 99999};
const std::vector<std::string> kSettings = {"--station=DL1ABC", "--position=52.52,13.405",
                                            "--norad-id=99999"};
constexpr std::int64_t kFirstStamp = 1797172267412;  // 2026-12-13T14:31:07.412Z

// A log of `stamped` beacons each after its reception stamp, then `unstamped` without one.
fs::path WriteLog(const fs::path& path, int stamped, int unstamped = 0) {
  // Each stamped beacon gets its own stamp frame just before it. Example: stamped=6, unstamped=2
  // gives 14 frames: stamps kFirstStamp, +10000, ... +50000 ms, each followed by beacons 1 to 6,
  // then beacons 7 and 8 with no stamp.
  Bytes log;
  for (int i = 0; i < stamped + unstamped; ++i) {
    if (i < stamped) {
      // The stamps are 10 s apart, so the frame after stamp i is received at kFirstStamp + 10000·i
      // ms; the refusal test relies on that spacing.
      const Bytes stamp = testing::Kiss(testing::StampFrame(static_cast<std::uint64_t>(kFirstStamp + i * 10000)));
      log.insert(log.end(), stamp.begin(), stamp.end());
    }
    // The beacon counter runs over both groups, from 1, so no two beacons in a log are alike.
    const Bytes beacon = testing::Kiss(testing::Beacon(static_cast<std::uint32_t>(i + 1)));
    log.insert(log.end(), beacon.begin(), beacon.end());
  }
  testing::WriteFile(path, log);
  return path;
}

// The frames a log shares, as the server must note their POSTs, in order.
class StampedFrames : public BeaconListener {
 public:
  // Only beacons timed by a reception stamp are shared, so decode-time records give no post. Each
  // entry starts with the content type, in the same form as the entries of SidsServer::Posts(), so
  // the two lists compare directly.
  void BeaconAppended(std::span<const std::uint8_t> frame, RecordTime time) override {
    if (!time.FromStamp()) return;
    posts.push_back("application/x-www-form-urlencoded " +
                    SidsForm(kStation, {time.Millis(), Bytes(frame.begin(), frame.end())}));
  }
  std::vector<std::string> posts;
};

// Decodes the log in-process, with tables off and a fixed clock, and returns the posts the tool
// should send, in log order. The fixed clock cannot change the result, because only stamped
// records are kept and their time comes from the log.
std::vector<std::string> PostsOf(const fs::path& log) {
  testing::FixedTimeSource time;
  Batch batch(&time);
  batch.WriteTables(false);
  StampedFrames frames;
  batch.SetBeaconListener(&frames);
  EXPECT_TRUE(batch.DecodeLogFile(log));
  return frames.posts;
}

// Exit status and the whole of standard output and standard error of one finished tool run.
struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

// Runs the built tool with `args` and waits up to 60 s for it. Its output goes to tool.out and
// tool.err in `dir`, which each call overwrites and reads back after exit.
ToolRun RunTool(const fs::path& dir, std::vector<std::string> args) {
  args.insert(args.begin(), ORIBI2_BATCH_TOOL);
  Child tool(args, dir / "tool.out", dir / "tool.err");
  const int status = tool.Wait(60s);
  return {status, testing::ReadFile(dir / "tool.out"), testing::ReadFile(dir / "tool.err")};
}

// Returns `args` with `more` appended, so each test can add kSettings after its own options.
std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

TEST(ShareToolTest, SharesTheStampedBeaconsOfALogAndSaysHowManyWereLeftOut) {
  TempDir dir;
  // With no options, the server accepts every POST.
  SidsServer server(dir / "server", {});
  // 6 stamped and 2 unstamped beacons: 6 should be posted and 2 reported as left out.
  const fs::path log = WriteLog(dir / "pass.kss", 6, 2);
  const ToolRun run = RunTool(dir.path(), With({"--no-tables", "--share=" + server.Url(), "--outbox",
                                     (dir / "outbox").string(), log.string()},
                                    kSettings));
  EXPECT_EQ(run.status, 0) << run.err;
  // Compared as lists, so order and content must both match the in-process decode.
  EXPECT_EQ(server.Posts(), PostsOf(log));
  EXPECT_EQ(server.Posts().size(), 6u);
  EXPECT_NE(run.err.find("2 beacons without a reception stamp left out of sharing"),
            std::string::npos) << run.err;
  EXPECT_NE(run.err.find(server.Url() + ": 6 accepted, 0 refused, 0 waiting in the outbox\n"),
            std::string::npos) << run.err;

  // Shared again: nothing is sent twice.
  const ToolRun again = RunTool(dir.path(), With({"--no-tables", "--share=" + server.Url(), "--outbox",
                                       (dir / "outbox").string(), log.string()},
                                      kSettings));
  // The second run uses the same outbox directory, which is how it knows which frames were already
  // accepted.
  EXPECT_EQ(again.status, 0) << again.err;
  // Still 6: the second run made no new POST.
  EXPECT_EQ(server.Posts().size(), 6u);
  // The 6 are reported as accepted before, not counted again as accepted now.
  EXPECT_NE(again.err.find(": 0 accepted, 0 refused, 0 waiting in the outbox, 6 accepted before"),
            std::string::npos) << again.err;
}

TEST(ShareToolTest, ARefusedFrameFailsTheRunAndIsNamedWithTheAnswer) {
  TempDir dir;
  // The server answers the POSTs in turn with these statuses, so the second frame is refused and
  // the other two are accepted.
  SidsServer server(dir / "server", {.answers = "201,422,201"});
  const fs::path log = WriteLog(dir / "pass.kss", 3);
  // The URL is given as a separate argument here, not as --share=URL, so both forms are covered.
  const ToolRun run = RunTool(dir.path(), With({"--no-tables", "--share", server.Url(), "--outbox",
                                     (dir / "outbox").string(), log.string()},
                                    kSettings));
  // Exit status 1 is expected when any frame is refused.
  EXPECT_EQ(run.status, 1) << run.err;
  // The refused frame is named by its reception stamp: the second stamp is kFirstStamp + 10000 ms,
  // ten seconds after the first, hence 14:31:17.412Z.
  EXPECT_NE(run.err.find(server.Url() + ": frame of 2026-12-13T14:31:17.412Z refused: HTTP 422: "
                                        "frame not wanted"),
            std::string::npos) << run.err;
  EXPECT_NE(run.err.find(": 2 accepted, 1 refused, 0 waiting in the outbox"), std::string::npos)
      << run.err;
}

TEST(ShareToolTest, SharesWithEveryServerGiven) {
  TempDir dir;
  SidsServer first(dir / "first", {});
  SidsServer second(dir / "second", {});
  const fs::path log = WriteLog(dir / "pass.kss", 4);
  // --share given twice: each server must get every stamped frame on its own.
  const ToolRun run = RunTool(dir.path(), With({"--no-tables", "--share=" + first.Url(), "--share=" +
                                     second.Url(), "--outbox", (dir / "outbox").string(),
                                     log.string()},
                                    kSettings));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(first.Posts(), PostsOf(log));
  EXPECT_EQ(second.Posts(), PostsOf(log));
}

TEST(ShareToolTest, ADryRunPrintsThePostsAndTouchesNothing) {
  TempDir dir;
  const fs::path log = WriteLog(dir / "pass.kss", 2);
  // No server is started at this URL, so the test passes only if the dry run sends nothing.
  const ToolRun run = RunTool(dir.path(), With({"--no-tables", "--share=http://127.0.0.1:9/sids",
                                     "--share-dry-run", "--outbox", (dir / "outbox").string(),
                                     log.string()},
                                    kSettings));
  EXPECT_EQ(run.status, 0) << run.err;
  // A dry run does not even create the outbox directory.
  EXPECT_FALSE(fs::exists(dir / "outbox"));
  const std::vector<std::string> posts = PostsOf(log);
  // The dry run prints only the body after the URL, so the content type is cut from each expected
  // post.
  const std::string prefix = "application/x-www-form-urlencoded ";
  // Both POST lines must be printed one after the other, in log order.
  EXPECT_NE(run.out.find("POST http://127.0.0.1:9/sids " + posts[0].substr(prefix.size()) + "\n" +
                         "POST http://127.0.0.1:9/sids " + posts[1].substr(prefix.size()) + "\n"),
            std::string::npos) << run.out;
}

// Killed while the server is down: the frames wait in the outbox, and the next run sends them
// first, each once.
TEST(ShareToolTest, AKilledRunLeavesItsFramesInTheOutboxForTheNext) {
  TempDir dir;
  std::uint16_t port = 0;
  {
    // The probe server is started and shut down only to get a port number; the first run then
    // finds nothing listening there.
    SidsServer probe(dir / "probe", {});
    port = probe.Port();
  }
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/api/telemetry/";
  const fs::path log = WriteLog(dir / "pass.kss", 5);
  {
    // Started with Child, not RunTool, because the test must kill it while it runs.
    Child tool(With({ORIBI2_BATCH_TOOL, "--no-tables", "--share=" + url, "--outbox",
                     (dir / "outbox").string(), log.string()},
                    kSettings),
               dir / "killed.out", dir / "killed.err");
    // Waits until the tool reports a delivery failure, so its frames have been put in the outbox
    // before it is killed.
    ASSERT_TRUE(WaitFor([&] { return Contains(dir / "killed.err", "not delivered"); }))
        << testing::ReadFile(dir / "killed.err");
    // SIGKILL gives the tool no chance to shut down cleanly, so whatever it left on disk is all
    // the next run has.
    tool.Signal(SIGKILL);
    tool.Wait();
  }
  // The server now listens on the port the killed run tried to reach.
  SidsServer server(dir / "server", {.port = port});
  // The second log has one unstamped beacon and so nothing of its own to share; every POST the
  // server notes must come from the outbox.
  const fs::path other = WriteLog(dir / "other.kss", 0, 1);
  const ToolRun run = RunTool(dir.path(), With({"--no-tables", "--share=" + url, "--outbox",
                                     (dir / "outbox").string(), other.string()},
                                    kSettings));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find(url + ": 5 frames waiting in the outbox from an earlier run, sent first"),
            std::string::npos) << run.err;
  // Each of the 5 frames arrives once, in the order of the first log.
  EXPECT_EQ(server.Posts(), PostsOf(log));
}

// A server that does not answer within the wait is no failure: its frames wait in the outbox.
TEST(ShareToolTest, FramesStillWaitingAtTheEndAreNoFailure) {
  TempDir dir;
  // Every POST is answered 503, and --share-wait=0 keeps the tool from waiting for a better
  // answer.
  SidsServer server(dir / "server", {.answers = "503"});
  const fs::path log = WriteLog(dir / "pass.kss", 2);
  const ToolRun run = RunTool(dir.path(), With({"--no-tables", "--share=" + server.Url(), "--share-wait=0",
                                     "--outbox", (dir / "outbox").string(), log.string()},
                                    kSettings));
  // Status 0 despite undelivered frames: waiting frames are not refusals.
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find(": 0 accepted, 0 refused, 2 waiting in the outbox"), std::string::npos)
      << run.err;
}

// The counts of a server's summary line: accepted, refused, waiting.
std::array<int, 3> SummaryOf(const std::string& err, const std::string& url) {
  const std::regex line(std::regex_replace(url, std::regex(R"([.?*+^$()\[\]{}|\\/])"), R"(\$&)") +
                        R"(: (\d+) accepted, (\d+) refused, (\d+) waiting in the outbox)");
  std::smatch m;
  if (!std::regex_search(err, m, line)) return {-1, -1, -1};
  return {std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3])};
}

// The burst of 5,000 beacons in a second, with a server that takes 200 ms per POST: every
// beacon is shown and captured at once; sharing trails, and what it has not sent waits in the
// outbox.
TEST(ShareToolTest, ASlowServerNeverHoldsUpLiveReception) {
  TempDir dir;
  constexpr int kBeacons = 5000;
  // Each POST takes 200 ms, so 5000 of them would need about 1000 s, far longer than the session
  // lasts.
  SidsServer server(dir / "server", {.delay_ms = 200});
  // The loopback server acts as the KISS TCP TNC that the tool connects to.
  testing::LoopbackServer tnc;
  fs::create_directory(dir / "captures");
  Child rx(With({ORIBI2_BATCH_TOOL, "--receive", "tcp:127.0.0.1:" + std::to_string(tnc.Port()),
                 "--capture-dir", (dir / "captures").string(), "--no-tables",
                 "--share=" + server.Url(), "--share-wait=0", "--outbox",
                 (dir / "outbox").string()},
                kSettings),
           dir / "rx.out", dir / "rx.err");
  // The tool's connection must be under way before the test accepts it.
  ASSERT_TRUE(WaitFor([&] { return Contains(dir / "rx.err", ": connected"); }))
      << testing::ReadFile(dir / "rx.err");
  tnc.Accept();
  Bytes burst;
  for (int i = 1; i <= kBeacons; ++i) {
    const Bytes beacon = testing::Kiss(testing::Beacon(static_cast<std::uint32_t>(i)));
    burst.insert(burst.end(), beacon.begin(), beacon.end());
  }
  tnc.Send(burst);
  // Every beacon must be printed within 60 s, however far sharing lags behind.
  EXPECT_TRUE(WaitFor([&] { return CountLines(dir / "rx.out", "record ") == kBeacons; }, 60s))
      << CountLines(dir / "rx.out", "record ");
  // SIGTERM ends the session cleanly; status 0 and the summary line are expected after it.
  rx.Signal(SIGTERM);
  ASSERT_EQ(rx.Wait(60s), 0) << testing::ReadFile(dir / "rx.err");
  const fs::path capture = OnlyCapture(dir / "captures");
  EXPECT_EQ(PostsOf(capture).size(), static_cast<std::size_t>(kBeacons));
  const auto [accepted, refused, waiting] = SummaryOf(testing::ReadFile(dir / "rx.err"), server.Url());
  EXPECT_EQ(refused, 0);
  // Some frames must still be waiting, showing that sharing really lagged behind reception.
  EXPECT_GT(waiting, 0);
  // Nothing is lost: each beacon is either accepted or waiting in the outbox.
  EXPECT_EQ(accepted + waiting, kBeacons) << testing::ReadFile(dir / "rx.err");
  // A POST under way when the session ended may have reached the server unanswered.
  EXPECT_GE(static_cast<int>(server.Posts().size()), accepted);
  EXPECT_LE(static_cast<int>(server.Posts().size()), accepted + 1);
}

// Generated audio, direwolf, KISS TCP, the receiver, a SiDS server: the server holds each
// generated beacon, with the capture's reception stamp.
TEST(ShareToolTest, BeaconsFromARealTncReachTheServerWithTheirCaptureStamps) {
  TempDir dir;
  constexpr int kBeacons = 12;
  // Gives both the frames and the lines to be turned into audio.
  const testing::SpokenBeacons beacons = testing::SpeakableBeacons(kBeacons, 29);
  const std::vector<Bytes>& frames = beacons.frames;
  testing::DirewolfTnc direwolf(dir.path());
  // An empty string means direwolf started; anything else is the reason it did not.
  const std::string failed = direwolf.Start(beacons.lines);
  ASSERT_EQ(failed, "");
  const std::uint16_t port = direwolf.Port();

  SidsServer server(dir / "server", {});
  fs::create_directory(dir / "captures");
  Child rx(With({ORIBI2_BATCH_TOOL, "--receive", "tcp:127.0.0.1:" + std::to_string(port),
                 "--capture-dir", (dir / "captures").string(), "--share=" + server.Url(),
                 "--outbox", (dir / "outbox").string()},
                kSettings),
           dir / "rx.out", dir / "rx.err");
  ASSERT_TRUE(WaitFor([&] { return Contains(dir / "rx.err", ": connected"); }))
      << testing::ReadFile(dir / "rx.err");
  // The receiver is connected before the audio plays, so no beacon is decoded before the tool
  // listens.
  direwolf.PlayAudio();
  EXPECT_TRUE(WaitFor([&] { return CountLines(dir / "rx.out", "record ") == kBeacons; }, 60s))
      << testing::ReadFile(dir / "rx.out") << direwolf.Output();
  rx.Signal(SIGTERM);
  ASSERT_EQ(rx.Wait(60s), 0) << testing::ReadFile(dir / "rx.err");

  const std::vector<std::string> posts = server.Posts();
  // The server's posts must equal those decoded from the tool's own capture, so each carries the
  // capture's reception stamp.
  EXPECT_EQ(posts, PostsOf(OnlyCapture(dir / "captures")));
  ASSERT_EQ(posts.size(), frames.size());
  // Each frame's information field as generated (direwolf sets the addresses' command and
  // response bits its own way; gen_packets adds its line's end after the beacon).
  for (std::size_t i = 0; i < frames.size(); ++i) {
    // The 32 dots match any first 16 bytes of the posted frame's hex. The loop then appends the
    // generated frame's bytes from index 17 on, in uppercase hex. regex_search allows anything
    // after them.
    std::string hex = "&frame=" + std::string(32, '.');
    for (std::size_t at = 17; at < frames[i].size(); ++at) {
      hex += "0123456789ABCDEF"[frames[i][at] >> 4];
      hex += "0123456789ABCDEF"[frames[i][at] & 0xF];
    }
    EXPECT_TRUE(std::regex_search(posts[i], std::regex(hex))) << i << ": " << posts[i];
  }
}

struct UsageCase {
  const char* name;
  std::vector<std::string> args;
  const char* message;
};

class ShareUsageTest : public ::testing::TestWithParam<UsageCase> {};

// Each case must end with exit status 2 and exactly the one-line message plus the help hint on
// standard error. The log path is added last, so only the options make the error.
TEST_P(ShareUsageTest, IsAUsageError) {
  TempDir dir;
  const fs::path log = WriteLog(dir / "pass.kss", 1);
  std::vector<std::string> args = GetParam().args;
  args.push_back(log.string());
  const ToolRun run = RunTool(dir.path(), args);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, std::string("oribi2-batch: ") + GetParam().message +
                         "\nTry 'oribi2-batch --help'.\n");
}

// Each case's name is used as its test name.
INSTANTIATE_TEST_SUITE_P(
    Share, ShareUsageTest,
    ::testing::Values(
        UsageCase{"NoStation", {"--share=http://x/", "--position=1,2", "--norad-id=5"},
                  "--share needs --station (the station's call sign)"},
        UsageCase{"NoPosition", {"--share=http://x/", "--station=A1", "--norad-id=5"},
                  "--share needs --position (the station's LAT,LON)"},
        UsageCase{"NoCatalogueNumber", {"--share=http://x/", "--station=A1", "--position=1,2"},
                  "--share needs --norad-id (the satellite's catalogue number)"},
        UsageCase{"PositionOutOfRange",
                  {"--share=http://x/", "--station=A1", "--position=91,2", "--norad-id=5"},
                  "--position: the latitude lies within -90 to 90"},
        UsageCase{"CatalogueNumberNotANumber",
                  {"--share=http://x/", "--station=A1", "--position=1,2", "--norad-id=ISS"},
                  "--norad-id needs the satellite's catalogue number (a whole number from 1)"},
        UsageCase{"NotAUrl",
                  {"--share=db.satnogs.org", "--station=A1", "--position=1,2", "--norad-id=5"},
                  "--share needs an http:// or https:// URL"},
        UsageCase{"StationWithoutShare", {"--station=A1"}, "--station needs --share"},
        UsageCase{"DryRunWithoutShare", {"--share-dry-run"}, "--share-dry-run needs --share"},
        UsageCase{"WaitNotANumber",
                  {"--share=http://x/", "--station=A1", "--position=1,2", "--norad-id=5",
                   "--share-wait=soon"},
                  "--share-wait needs a number of seconds (0 or more), not \"soon\""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace oribi2
