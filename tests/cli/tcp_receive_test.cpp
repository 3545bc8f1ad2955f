// SPDX-License-Identifier: GPL-3.0-or-later
// The batch tool receiving from a KISS TCP server, on every platform it is built for (Windows
// too, under Wine): the tool runs on a thread of the test and is stopped as Ctrl+C stops it.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <sstream>
#include <thread>

#include "cli/batch_tool.h"
#include "support/frames.h"
#include "support/loopback_server.h"
#include "support/test_support.h"

#ifndef _WIN32
#include <pthread.h>
#endif

namespace oribi2 {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

fs::path OnlyFile(const fs::path& folder, const std::string& extension) {
  fs::path found;
  for (const auto& e : fs::directory_iterator(folder)) {
    if (e.path().extension() == extension) found = e.path();
  }
  return found;
}

TEST(TcpReceiveTest, BeaconsFromAServerAreCapturedAndTabledUntilInterrupted) {
  testing::TempDir dir;
  const fs::path captures = dir / "captures";
  fs::create_directory(captures);
  testing::LoopbackServer server;
  testing::FixedTimeSource clock;
  std::ostringstream out;
  std::ostringstream err;
  int status = -1;
  std::thread tool([&] {
    status = RunBatchTool({"--receive", "tcp:127.0.0.1:" + std::to_string(server.Port()),
                           "--capture-dir", captures.string()},
                          out, err, &clock);
  });
  // The tool stops on its interrupt from here on: it connects from inside its receiving loop.
  server.Accept();
  const testing::Bytes beacons =
      testing::Join({testing::Kiss(testing::Beacon(1)), testing::Kiss(testing::Beacon(2))});
  server.Send(beacons);
  // Each frame is captured as it arrives.
  const testing::Bytes last = testing::Kiss(testing::Beacon(2));
  for (int i = 0; i < 500; ++i) {
    const fs::path capture = OnlyFile(captures, ".kss");
    const std::string held = capture.empty() ? "" : testing::ReadFile(capture);
    if (held.find(std::string(last.begin(), last.end())) != std::string::npos) break;
    std::this_thread::sleep_for(20ms);
  }
#ifdef _WIN32
  std::raise(SIGINT);  // Windows runs the handler on the raising thread
#else
  pthread_kill(tool.native_handle(), SIGINT);
#endif
  tool.join();
  EXPECT_EQ(status, kExitOk) << err.str();
  EXPECT_NE(err.str().find(": connected"), std::string::npos) << err.str();
  EXPECT_NE(out.str().find("record 2: "), std::string::npos) << out.str();
  const fs::path capture = OnlyFile(captures, ".kss");
  EXPECT_NE(out.str().find(": 2 records appended, 2 frames received"), std::string::npos)
      << out.str();
  EXPECT_TRUE(fs::exists(fs::path(capture).replace_extension(".csv")));
}

}  // namespace
}  // namespace oribi2
