// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/tool_message.h"

#include <ios>
#include <ostream>
#include <string_view>

#include "exports/display_text.h"

namespace oribi2 {

// Prefixes each message with the program's name and returns the stream, so callers can keep
// writing to it.
std::ostream& ToolMessage(std::ostream& err) { return err << "oribi2-batch: "; }

std::string Name(const std::filesystem::path& path) {
  const std::u8string name = path.u8string();
  // Quoted, or the message would begin with its colon.
  if (name.empty()) return "\"\"";
  // The path's UTF-8 bytes, with control characters escaped so the message stays on one line.
  return EscapeControls(std::string_view(reinterpret_cast<const char*>(name.data()), name.size()));
}

void PrintFailures(std::ostream& err, const std::vector<Failure>& failures, std::string_view whole,
                   std::int64_t records) {
  for (const Failure& f : failures) {
    switch (f.stage) {
      case Stage::kNoRecord:
        // Here `amount` is the record number asked for, set against the count, as in "no record
        // 12: the session has 10 records".
        ToolMessage(err) << "no record " << f.amount << ": the " << whole << " has " << records
                         << " records\n";
        break;
      case Stage::kNotCaptured:
        // For capture failures, the amount is printed before the stage name.
        ToolMessage(err) << Name(f.file) << ": " << f.amount << " " << StageName(f.stage) << ": "
                         << Reason(f) << "\n";
        break;
      default:
        if (f.error == std::io_errc::stream) break;
        ToolMessage(err) << Name(f.file) << ": " << StageName(f.stage) << ": " << Reason(f) << "\n";
        break;
    }
  }
}

}  // namespace oribi2
