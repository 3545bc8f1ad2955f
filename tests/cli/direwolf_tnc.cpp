// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/direwolf_tnc.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

#include "loggen/log_generator.h"
#include "support/test_support.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace oribi2::testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Tries beacon indices 0, 1, 2 and on of the pass that pass_seed makes, and keeps those
// MonitorLine renders. It stops once count are kept or after 100000 indices. Past that cap the
// result holds fewer than count frames, so callers compare frames.size() with what they asked for.
SpokenBeacons SpeakableBeacons(int count, int pass_seed) {
  SpokenBeacons beacons;
  const loggen::PassProfile profile = loggen::MakePassProfile(pass_seed);
  for (std::int64_t i = 0; static_cast<int>(beacons.frames.size()) < count && i < 100000; ++i) {
    const Bytes frame = loggen::BeaconFrame(loggen::PlausibleBeacon(profile, i));
    // The generator's own text for gen_packets; none for a beacon gen_packets cannot read.
    const std::string line = loggen::MonitorLine(frame);
    if (line.empty()) continue;
    // Frames and text grow together, so the text's pieces come in the same order as the frames.
    beacons.frames.push_back(frame);
    beacons.lines += line;
  }
  return beacons;
}

// Draws ports from 20000 to 31999 (20000 plus a remainder below 12000) and takes one as free when
// a loopback bind succeeds. A failed socket() call also fails the bind, so it only costs a try.
// After 200 failed tries it returns 0.
std::uint16_t FreePort() {
  std::random_device seed;
  std::mt19937 rng(seed());
  for (int tries = 0; tries < 200; ++tries) {
    const auto port = static_cast<std::uint16_t>(20000 + rng() % 12000);
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    const bool free = bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(s);
    if (free) return port;
  }
  return 0;
}

// Looks only at the folder's own entries, not at subfolders. With zero or several captures the
// test fails, and the result is an empty path or whichever .kss the listing gave first.
fs::path OnlyCapture(const fs::path& folder) {
  std::vector<fs::path> found;
  for (const auto& e : fs::directory_iterator(folder)) {
    if (e.path().extension() == ".kss") found.push_back(e.path());
  }
  EXPECT_EQ(found.size(), 1u);
  return found.empty() ? fs::path() : found[0];
}

// The order matters: gen_packets must finish the WAV before direwolf starts, and the port must be
// chosen and written into the configuration before direwolf reads it. PlayAudio needs a successful
// Start, since direwolf_ is set only here.
std::string DirewolfTnc::Start(const std::string& monitor_lines) {
  WriteFile(dir_ / "beacons.txt", monitor_lines);
  {
    Child gen({"gen_packets", "-r", "48000", "-B", "9600", "-o", (dir_ / "beacons.wav").string(),
               (dir_ / "beacons.txt").string()},
              dir_ / "gen.out", dir_ / "gen.err");
    if (gen.Wait() != 0) return "gen_packets failed: " + ReadFile(dir_ / "gen.err");
  }
  port_ = FreePort();
  // Audio comes from standard input and none goes out. The rate and modem match the WAV
  // gen_packets wrote, and KISS is served on port_.
  WriteFile(dir_ / "direwolf.conf", "ADEVICE stdin null\nARATE 48000\nMODEM 9600\nKISSPORT " +
                                        std::to_string(port_) + "\nAGWPORT 0\n");
  direwolf_.emplace(
      std::vector<std::string>{"direwolf", "-t", "0", "-c", (dir_ / "direwolf.conf").string(), "-"},
      dir_ / "direwolf.out", dir_ / "direwolf.err", Child::Input::kPipe);
  // Not probed by connecting: direwolf drops a frame when a client it serves has gone.
  if (!WaitFor([&] { return Contains(dir_ / "direwolf.out", "on port " + std::to_string(port_)); })) {
    return "direwolf does not serve: " + Output();
  }
  return "";
}

// Each 24000-byte slice is followed by a 50 ms pause, and the WAV header goes out with the samples
// in the first slice. Closing standard input comes last, after every write, so direwolf sees the
// end of its audio.
void DirewolfTnc::PlayAudio() {
  const std::string audio = ReadFile(dir_ / "beacons.wav");
  for (std::size_t at = 0; at < audio.size(); at += 24000) {
    direwolf_->Write(audio.substr(at, 24000));
    std::this_thread::sleep_for(50ms);
  }
  direwolf_->CloseStdin();
}

std::string DirewolfTnc::Output() const { return ReadFile(dir_ / "direwolf.out"); }

}  // namespace oribi2::testing
