// SPDX-License-Identifier: GPL-3.0-or-later
#include "exports/output_path.h"

namespace oribi2 {

// Cuts the input's file name at a dot found from index 1, so a leading dot never cuts it; ".cfg"
// stays ".cfg", then the suffix follows inside the input's folder.
std::filesystem::path DerivedOutputPath(const std::filesystem::path& input,
                                        std::string_view suffix) {
  auto name = input.filename().native();
  const auto dot = name.find(static_cast<std::filesystem::path::value_type>('.'), 1);
  if (dot != decltype(name)::npos) name.erase(dot);
  std::filesystem::path file(name);
  file += std::filesystem::path(std::string(suffix));
  return input.parent_path() / file;
}

}  // namespace oribi2
