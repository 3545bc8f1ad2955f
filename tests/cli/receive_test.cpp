// SPDX-License-Identifier: GPL-3.0-or-later
// The headless receiver as a user runs it: the real program, real signals, a real TNC.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "decoding/channel_values.h"
#include "decoding/decoder.h"
#include "loggen/log_generator.h"
#include "batch/batch.h"
#include "cli/direwolf_tnc.h"
#include "support/child_process.h"
#include "support/frames.h"
#include "support/pseudo_terminal.h"
#include "support/test_support.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

namespace oribi2 {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::Bytes;
using testing::Child;
using testing::Contains;
using testing::CountLines;
using testing::OnlyCapture;
using testing::TempDir;
using testing::WaitFor;

// Records are numbered from 1 to RecordCount inclusive. Each becomes kChannelCount doubles, so two
// decodes can be compared with ==. An empty store gives an empty vector.
std::vector<std::array<double, kChannelCount>> ValuesOf(const RecordStore& store) {
  std::vector<std::array<double, kChannelCount>> v;
  for (std::int64_t i = 1; i <= store.RecordCount(); ++i) v.push_back(ChannelValues<kChannelCount>(store.Records(i)));
  return v;
}

// The records a log gives when the batch tool's decoder reads it.
std::vector<std::array<double, kChannelCount>> Decoded(const fs::path& log) {
  // A fixed clock and no tables, so decoding writes nothing beside the log and gives the same
  // values each time. StartBatch comes before the decode.
  testing::FixedTimeSource time;
  Batch decoder(&time);
  decoder.WriteTables(false);
  decoder.StartBatch();
  EXPECT_TRUE(decoder.DecodeLogFile(log));
  return ValuesOf(decoder.Store());
}

// Beacons turned into 9600-baud audio, decoded by direwolf and served on KISS TCP, received
// live: the capture, read by the batch tool's decoder, holds exactly the generated values.
TEST(ReceiveTest, BeaconsFromARealTncOverKissTcp) {
  TempDir dir;
  constexpr int kBeacons = 25;
  // Seed 1219 picks the pass. The assert catches the case where the 100000-index cap left fewer
  // than 25 readable beacons.
  const testing::SpokenBeacons beacons = testing::SpeakableBeacons(kBeacons, 1219);
  ASSERT_EQ(beacons.frames.size(), static_cast<std::size_t>(kBeacons));
  testing::WriteFile(dir / "generated.kss", testing::KissLog(beacons.frames));
  // The expected values come from the same decoder that will read the capture, so the test
  // compares what the TNC path delivers with what the generated frames hold.
  const auto expected = Decoded(dir / "generated.kss");
  ASSERT_EQ(expected.size(), static_cast<std::size_t>(kBeacons));
  testing::DirewolfTnc direwolf(dir.path());
  const std::string failed = direwolf.Start(beacons.lines);
  // Start returns an empty text on success and its reason otherwise, which the assert prints.
  ASSERT_EQ(failed, "");
  const std::uint16_t port = direwolf.Port();

  const fs::path captures = dir / "captures";
  fs::create_directory(captures);
  Child rx({ORIBI2_BATCH_TOOL, "--receive", "tcp:127.0.0.1:" + std::to_string(port),
            "--capture-dir", captures.string()},
           dir / "rx.out", dir / "rx.err");
  // Audio plays only after the receiver reports ": connected", so it is already direwolf's KISS
  // client when the first frame is decoded.
  ASSERT_TRUE(WaitFor([&] { return Contains(dir / "rx.err", ": connected"); }))
      << testing::ReadFile(dir / "rx.err");

  direwolf.PlayAudio();
  // Waits up to 60 s. Each "record " line on standard output is one beacon received, and on
  // failure direwolf's own output shows what it decoded.
  EXPECT_TRUE(WaitFor([&] { return CountLines(dir / "rx.out", "record ") == kBeacons; }, 60s))
      << testing::ReadFile(dir / "rx.out") << direwolf.Output();
  // SIGTERM ends the session, and status 0 means it finished its capture and table.
  rx.Signal(SIGTERM);
  ASSERT_EQ(rx.Wait(), 0) << testing::ReadFile(dir / "rx.err");

  const fs::path capture = OnlyCapture(captures);
  // rfind(..., 0) == 0 tests that the name starts with the host, dots as dashes, then the port and
  // an underscore: port 25000 gives a name starting 127-0-0-1-25000_.
  EXPECT_EQ(capture.filename().string().rfind("127-0-0-1-" + std::to_string(port) + "_", 0), 0u)
      << capture;
  EXPECT_EQ(Decoded(capture), expected);
  // The table beside the capture: a header and one line per beacon.
  fs::path table = capture;
  table.replace_extension(".csv");
  // A header plus one line per beacon, so 26 lines for 25 beacons.
  EXPECT_EQ(testing::ReadCrLfLines(table).size(), static_cast<std::size_t>(kBeacons + 1));
}

// A log followed as it grows, ended by SIGINT: the outputs are named after the log.
TEST(ReceiveTest, FollowedLogEndsCleanlyOnSigintWithItsOutputs) {
  // One beacon is in the log before the tool starts. A station frame and a second beacon are
  // appended after it reports record 1, so record 2 proves the log is followed as it grows.
  TempDir dir;
  const fs::path log = dir / "pass.kss";
  testing::WriteFile(log, testing::KissLog({testing::Beacon(1)}));
  Child rx({ORIBI2_BATCH_TOOL, "--receive", "file:" + log.string(), "--mag", "--report", "2",
            "--export", (dir / "export.csv").string()},
           dir / "rx.out", dir / "rx.err");
  ASSERT_TRUE(WaitFor([&] { return CountLines(dir / "rx.out", "record ") == 1; }))
      << testing::ReadFile(dir / "rx.err");
  {
    // The stream sits in its own block, so it is closed and its bytes flushed before the test
    // waits for record 2.
    std::ofstream append(log, std::ios::binary | std::ios::app);
    const Bytes more = testing::KissLog({testing::StationFrame(), testing::Beacon(2)});
    append.write(reinterpret_cast<const char*>(more.data()), static_cast<long>(more.size()));
  }
  ASSERT_TRUE(WaitFor([&] { return CountLines(dir / "rx.out", "record ") == 2; }));
  rx.Signal(SIGINT);
  ASSERT_EQ(rx.Wait(), 0) << testing::ReadFile(dir / "rx.err");
  const std::string out = testing::ReadFile(dir / "rx.out");
  EXPECT_NE(out.find("record 2: "), std::string::npos) << out;
  EXPECT_NE(out.find(", battery "), std::string::npos) << out;
  // The outputs take the log's stem: pass.csv, pass_mag.csv and pass.tlm.
  EXPECT_TRUE(fs::exists(dir / "pass.csv"));
  EXPECT_TRUE(fs::exists(dir / "pass_mag.csv"));
  EXPECT_TRUE(fs::exists(dir / "pass.tlm"));
  const std::string exported = testing::ReadFile(dir / "export.csv");
  // Two records plus one more line, the same count rule the 40000-beacon test uses with kBeacons +
  // 1.
  EXPECT_EQ(std::count(exported.begin(), exported.end(), '\n'), 3) << exported;
}

// Three runs. A missing capture folder is a runtime failure with status 1. An existing folder with
// no listener on port 1 keeps the tool retrying each second until SIGTERM. Leaving out
// --capture-dir is a usage error with status 2.
TEST(ReceiveTest, TncSourceNeedsAnExistingCaptureFolder) {
  TempDir dir;
  Child rx({ORIBI2_BATCH_TOOL, "--receive", "tcp:127.0.0.1:1", "--capture-dir",
            (dir / "missing").string()},
           dir / "rx.out", dir / "rx.err");
  EXPECT_EQ(rx.Wait(), 1);
  EXPECT_TRUE(Contains(dir / "rx.err", "capture folder")) << testing::ReadFile(dir / "rx.err");

  // Nothing to receive: SIGTERM ends it cleanly and no empty capture is left.
  fs::create_directory(dir / "captures");
  Child idle({ORIBI2_BATCH_TOOL, "--receive", "tcp:127.0.0.1:1", "--capture-dir",
              (dir / "captures").string()},
             dir / "idle.out", dir / "idle.err");
  ASSERT_TRUE(WaitFor([&] { return Contains(dir / "idle.err", "trying again in 1 s"); }));
  idle.Signal(SIGTERM);
  EXPECT_EQ(idle.Wait(), 0);
  // No frame was received, so the folder must still be empty.
  EXPECT_TRUE(fs::is_empty(dir / "captures"));
  // A state line like the others, not a result.
  EXPECT_TRUE(Contains(dir / "idle.err", "oribi2-batch: nothing received: no capture kept\n"))
      << testing::ReadFile(dir / "idle.err");
  // The message must not reach standard output, which holds results.
  EXPECT_FALSE(Contains(dir / "idle.out", "nothing received"));
  Child usage({ORIBI2_BATCH_TOOL, "--receive", "tcp:127.0.0.1:1"}, dir / "u.out", dir / "u.err");
  EXPECT_EQ(usage.Wait(), 2);
  EXPECT_TRUE(Contains(dir / "u.err", "--capture-dir is needed"));
}

// Sources that are not what they claim: refused at the start, with the reason and status 2,
// before a session (and its capture) begins.
struct UnusableCase {
  // Suffix of the test's name, taken by the name generator at the instantiation.
  const char* label;
  std::string source;  // "{pty}", "{file}" and "{folder}" stand for paths of the test
  // Text that must appear on standard error.
  const char* said;
};

class UnusableSourceTest : public ::testing::TestWithParam<UnusableCase> {};

// Makes a pseudo terminal, a one-byte file and a folder to fill the placeholders, then runs the
// tool with the source. It must end by itself within 5 s, with status 2 and the expected reason,
// and leave captures empty.
TEST_P(UnusableSourceTest, IsRefusedAtTheStartWithTheReason) {
  TempDir dir;
  const fs::path pty = dir / "tnc";
  testing::PseudoTerminal tnc(pty);
  testing::WriteFile(dir / "file.kss", std::string("\xC0"));
  fs::create_directory(dir / "folder");
  fs::create_directory(dir / "captures");
  std::string source = GetParam().source;
  // Only the first occurrence of each mark is replaced, and each case holds at most one mark.
  for (const auto& [mark, path] : {std::pair{"{pty}", pty}, std::pair{"{file}", dir / "file.kss"},
                                   std::pair{"{folder}", dir / "folder"}}) {
    if (const auto at = source.find(mark); at != std::string::npos) {
      source.replace(at, std::string(mark).size(), path.string());
    }
  }
  std::vector<std::string> args{ORIBI2_BATCH_TOOL, "--receive", source};
  // A followed log is not captured, and takes no capture folder.
  if (source.rfind("file:", 0) != 0) {
    args.insert(args.end(), {"--capture-dir", (dir / "captures").string()});
  }
  Child rx(args, dir / "rx.out", dir / "rx.err");
  EXPECT_EQ(rx.Wait(5s), 2) << testing::ReadFile(dir / "rx.err");
  EXPECT_TRUE(Contains(dir / "rx.err", GetParam().said)) << testing::ReadFile(dir / "rx.err");
  EXPECT_TRUE(fs::is_empty(dir / "captures"));
}

// 4294976896 is 2^32 + 9600, so a rate cut to 32 bits would read as 9600, a rate that can be set;
// the case checks that the whole number is refused. The lambda makes each label the test's name.
INSTANTIATE_TEST_SUITE_P(
    Receive, UnusableSourceTest,
    ::testing::Values(
        UnusableCase{"RateTheLineCannotTake", "serial:{pty}:9601",
                     "9601 baud is not a rate this system can set"},
        UnusableCase{"RateThatWrapsToAnother", "serial:{pty}:4294976896",
                     "4294976896 baud is not a rate this system can set"},
        UnusableCase{"NullDevice", "serial:/dev/null:9600", "/dev/null: not a terminal"},
        UnusableCase{"RegularFile", "serial:{file}:9600", "file.kss: not a terminal"},
        UnusableCase{"Folder", "serial:{folder}:9600", "folder: Is a directory"},
        UnusableCase{"FollowedDevice", "file:/dev/zero", "/dev/zero: not a regular file"},
        UnusableCase{"FollowedFolder", "file:{folder}", "folder: not a regular file"}),
    [](const auto& info) { return std::string(info.param.label); });

// Each signal that ends a terminal session, a service or a dropped connection ends a live
// session as SIGTERM does: every output written, status 0.
class EndingSignalTest : public ::testing::TestWithParam<int> {};

// Two beacons are read, then the parameter's signal is sent. The summary goes to standard output
// here, and pass.csv must hold three lines: a header and two records.
TEST_P(EndingSignalTest, EndsTheSessionWithItsOutputs) {
  TempDir dir;
  const fs::path log = dir / "pass.kss";
  testing::WriteFile(log, testing::KissLog({testing::Beacon(1), testing::Beacon(2)}));
  Child rx({ORIBI2_BATCH_TOOL, "--receive", "file:" + log.string(), "--mag", "--export",
            (dir / "export.csv").string()},
           dir / "rx.out", dir / "rx.err");
  ASSERT_TRUE(WaitFor([&] { return CountLines(dir / "rx.out", "record ") == 2; }))
      << testing::ReadFile(dir / "rx.err");
  rx.Signal(GetParam());
  ASSERT_EQ(rx.Wait(), 0) << testing::ReadFile(dir / "rx.err");
  EXPECT_TRUE(Contains(dir / "rx.out", log.string() + ": 2 records appended"))
      << testing::ReadFile(dir / "rx.out");
  EXPECT_EQ(testing::ReadCrLfLines(dir / "pass.csv").size(), 3u);
  EXPECT_TRUE(fs::exists(dir / "pass_mag.csv"));
  const std::string exported = testing::ReadFile(dir / "export.csv");
  EXPECT_EQ(std::count(exported.begin(), exported.end(), '\n'), 3) << exported;
}

INSTANTIATE_TEST_SUITE_P(Receive, EndingSignalTest,
                         ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT),
                         [](const auto& info) {
                           // Only the four values above are instantiated, so the default case
                           // names SIGQUIT.
                           switch (info.param) {
                             case SIGINT: return std::string("SIGINT");
                             case SIGTERM: return std::string("SIGTERM");
                             case SIGHUP: return std::string("SIGHUP");
                             default: return std::string("SIGQUIT");
                           }
                         });

// Signals that keep coming while a long session's outputs are written (a second Ctrl+C, or
// `timeout -s INT` sending to the whole group) leave them whole.
TEST(ReceiveTest, SignalsWhileTheOutputsAreWrittenDoNotCutThemShort) {
  // 40000 beacons make the final writing long enough for signals to land during it. The wait for
  // the last record line allows 60 s.
  TempDir dir;
  constexpr int kBeacons = 40000;
  const loggen::PassProfile profile = loggen::MakePassProfile(7);
  std::vector<Bytes> frames;
  for (int i = 0; i < kBeacons; ++i) {
    frames.push_back(loggen::BeaconFrame(loggen::PlausibleBeacon(profile, i)));
  }
  const fs::path log = dir / "long.kss";
  testing::WriteFile(log, testing::KissLog(frames));
  Child rx({ORIBI2_BATCH_TOOL, "--receive", "file:" + log.string(), "--mag", "--export",
            (dir / "export.csv").string()},
           dir / "rx.out", dir / "rx.err");
  ASSERT_TRUE(WaitFor([&] { return Contains(dir / "rx.out", "record " + std::to_string(kBeacons) + ":"); }, 60s))
      << testing::ReadFile(dir / "rx.err");
  // A stream of all four until the tool has ended: many of them land while it writes.
  constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
  int sent = 0;
  // Sends one signal about every millisecond, cycling through the four kinds, until the tool has
  // ended. The 200000 cap bounds the loop if it never does.
  while (!rx.Ended() && sent < 200000) {
    rx.Signal(kSignals[sent++ % 4]);
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_EQ(rx.Wait(), 0) << testing::ReadFile(dir / "rx.err");
  // More than four sent means each kind went out at least once and one went out twice.
  EXPECT_GT(sent, 4);
  EXPECT_TRUE(Contains(dir / "rx.out", ": " + std::to_string(kBeacons) + " records appended"));
  EXPECT_EQ(testing::ReadCrLfLines(dir / "long.csv").size(), static_cast<std::size_t>(kBeacons + 1));
  const std::string exported = testing::ReadFile(dir / "export.csv");
  EXPECT_EQ(std::count(exported.begin(), exported.end(), '\n'), kBeacons + 1);
  EXPECT_TRUE(fs::exists(dir / "long_mag.csv"));
}

// The capture's folder goes away mid-session: the tool names the rescue capture, in the words
// the window uses, and ends with a failure since the capture lacks those bytes.
TEST(ReceiveTest, NamesTheRescueCaptureWhenTheCaptureFolderGoes) {
  // A loopback listener stands in for a TNC. Binding with port 0 (a{} leaves it zero) lets the
  // system pick one, and getsockname reads it back.
  TempDir dir;
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  socklen_t length = sizeof a;
  getsockname(listener, reinterpret_cast<sockaddr*>(&a), &length);
  const fs::path captures = dir / "captures";
  fs::create_directory(captures);
  // XDG_STATE_HOME points into the temporary folder only around the tool's start and is removed
  // right after, so the rescue capture lands under dir/state and the test's own environment is
  // left as it was.
  setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
  Child rx({ORIBI2_BATCH_TOOL, "--receive", "tcp:127.0.0.1:" + std::to_string(ntohs(a.sin_port)),
            "--capture-dir", captures.string(), "--no-tables"},
           dir / "rx.out", dir / "rx.err");
  unsetenv("XDG_STATE_HOME");
  // Blocks until the tool connects. The beacons reach it as KISS frames over this socket.
  const int client = accept(listener, nullptr, nullptr);
  ASSERT_GE(client, 0);
  auto send_beacon = [&](std::uint32_t n) {
    const Bytes bytes = testing::Kiss(testing::Beacon(n));
    // Each beacon must go out in one send call.
    ASSERT_EQ(send(client, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
  };
  send_beacon(1);
  ASSERT_TRUE(WaitFor([&] { return Contains(dir / "rx.out", "record 1:"); }))
      << testing::ReadFile(dir / "rx.err");
  // The capture's name is taken before the folder is removed, because the rescue copy keeps that
  // name.
  const fs::path capture = OnlyCapture(captures);
  fs::remove_all(captures);
  ASSERT_TRUE(WaitFor([&] { return Contains(dir / "rx.err", "capture not written"); }))
      << testing::ReadFile(dir / "rx.err");
  // Reception goes on after the write failure: record 2 must still be decoded.
  send_beacon(2);
  ASSERT_TRUE(WaitFor([&] { return Contains(dir / "rx.out", "record 2:"); }))
      << testing::ReadFile(dir / "rx.err");
  rx.Signal(SIGTERM);
  EXPECT_EQ(rx.Wait(), 1) << testing::ReadFile(dir / "rx.err");
  close(client);
  close(listener);
  const fs::path rescue = dir / "state" / "oribi2" / "rescue" / capture.filename();
  EXPECT_TRUE(fs::exists(rescue));
  // The tool's standard error must hold RescueMessage's text for this path, from its second
  // character on, followed by a newline.
  const std::string message = RescueMessage(rescue, 0).substr(1);
  EXPECT_TRUE(Contains(dir / "rx.err", message + "\n")) << testing::ReadFile(dir / "rx.err");
  EXPECT_TRUE(Contains(dir / "rx.err", "oribi2-batch: ")) << testing::ReadFile(dir / "rx.err");
}

// A followed log that is not there yet is waited for, and the tool says so.
TEST(ReceiveTest, AFollowedLogNotThereYetIsNamedAndWaitedFor) {
  // The log does not exist when the tool starts. The tool must say so, naming both the source and
  // the path, keep running, and read the beacon once the file is written.
  TempDir dir;
  const fs::path log = dir / "later.kss";
  Child rx({ORIBI2_BATCH_TOOL, "--receive", "file:" + log.string()}, dir / "rx.out",
           dir / "rx.err");
  ASSERT_TRUE(WaitFor([&] {
    return Contains(dir / "rx.err", "file:" + log.string() + ": no such file yet; waiting for " +
                                        log.string() + " to appear");
  })) << testing::ReadFile(dir / "rx.err");
  testing::WriteFile(log, testing::KissLog({testing::Beacon(1)}));
  ASSERT_TRUE(WaitFor([&] { return CountLines(dir / "rx.out", "record ") == 1; }))
      << testing::ReadFile(dir / "rx.err");
  rx.Signal(SIGTERM);
  EXPECT_EQ(rx.Wait(), 0);
}

}  // namespace
}  // namespace oribi2
