#pragma once

#include <string_view>

namespace oribi2 {

// Where the core sends a message meant for the user. The window shows it in a message box
// titled with the program title; tests record it.
class MessageSink {
 public:
  virtual ~MessageSink() = default;
  virtual void ShowInformation(std::string_view text) = 0;
};

inline constexpr std::string_view kProgramTitle = "Oribi-2 Telemetry Decoder";

}  // namespace oribi2
