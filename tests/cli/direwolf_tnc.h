// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/frames.h"

namespace oribi2::testing {

// Beacons of a generated pass that gen_packets can read back, and its text of them.
struct SpokenBeacons {
  std::vector<Bytes> frames;
  std::string lines;
};
SpokenBeacons SpeakableBeacons(int count, int pass_seed);

// A loopback port nothing listens on, below the system's ephemeral range: direwolf takes no
// port above 49151.
std::uint16_t FreePort();

// The one capture log a session wrote in `folder` (a test failure when there is not one).
std::filesystem::path OnlyCapture(const std::filesystem::path& folder);

// A real TNC: the beacons' 9600 bd audio made by gen_packets, and direwolf serving KISS over
// TCP on a free port, its audio fed from standard input when the test says.
class DirewolfTnc {
 public:
  explicit DirewolfTnc(std::filesystem::path dir) : dir_(std::move(dir)) {}
  // An empty text once direwolf serves, else what went wrong.
  std::string Start(const std::string& monitor_lines);
  std::uint16_t Port() const { return port_; }
  // About five times faster than the air (all at once, direwolf's decoder can fall behind its
  // audio input and lose a frame), then the end of its input.
  void PlayAudio();
  std::string Output() const;

 private:
  std::filesystem::path dir_;
  std::uint16_t port_ = 0;
  std::optional<Child> direwolf_;
};

}  // namespace oribi2::testing
