// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/state_folder.h"

#include <cstdlib>
#include <system_error>

namespace oribi2 {
namespace {

namespace fs = std::filesystem;

// An environment variable's value; empty when it is not set.
fs::path FromEnvironment(const char* name) {
#ifdef _WIN32
  const wchar_t* value = _wgetenv(fs::path(name).c_str());
  return value != nullptr ? fs::path(value) : fs::path();
#else
  const char* value = std::getenv(name);
  return value != nullptr ? fs::path(value) : fs::path();
#endif
}

}  // namespace

fs::path UserStateFolder() {
#ifdef _WIN32
  return FromEnvironment("LOCALAPPDATA");
#else
  // A relative value is to be ignored, as the base directory rules say.
  if (const fs::path state = FromEnvironment("XDG_STATE_HOME"); state.is_absolute()) return state;
  const fs::path home = FromEnvironment("HOME");
  return home.empty() ? fs::path() : home / ".local" / "state";
#endif
}

std::vector<fs::path> RescueFolders(std::string_view program) {
  std::vector<fs::path> folders;
  if (const fs::path state = UserStateFolder(); !state.empty()) {
    folders.push_back(state / fs::path(program) / "rescue");
  }
  std::error_code ec;
  const fs::path temp = fs::temp_directory_path(ec);
  if (!ec) folders.push_back(temp);
  return folders;
}

}  // namespace oribi2
