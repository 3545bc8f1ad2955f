// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/tool_message.h"

#include <ostream>
#include <string_view>

#include "exports/display_text.h"

namespace oribi2 {

std::ostream& ToolMessage(std::ostream& err) { return err << "oribi2-batch: "; }

std::string Name(const std::filesystem::path& path) {
  const std::u8string name = path.u8string();
  return EscapeControls(std::string_view(reinterpret_cast<const char*>(name.data()), name.size()));
}

}  // namespace oribi2
