// SPDX-License-Identifier: GPL-3.0-or-later
#include <new>
#include <ostream>
#include <string>
#include <vector>

#include "cli/batch_tool.h"
#include "platform/standard_stream.h"
#include "cli/tool_message.h"
#include "platform/interrupt_cleanup.h"
#include "batch/batch.h"

namespace {

// The reader of standard output has gone: nothing more is worth doing or saying. Where SIGPIPE
// is at its default it came first and ended the program with the same status.
[[noreturn]] void OnBrokenPipe() { oribi2::EndWithCleanup(oribi2::kExitBrokenPipe); }

}  // namespace

int main(int argc, char** argv) {
  const bool input_closed = oribi2::HoldClosedStandardStreams();
  oribi2::InstallInterruptCleanup();
  oribi2::StandardStreamBuffer out_buffer(1, OnBrokenPipe);
  oribi2::StandardStreamBuffer err_buffer(2, nullptr);
  std::ostream out(&out_buffer);
  std::ostream err(&err_buffer);
  err.setf(std::ios::unitbuf);
  // The runs and the outputs say themselves which file memory ran out for; this is the last
  // net, so that temporary files are removed on the way out and the status is a failed run's.
  try {
    return oribi2::RunBatchTool(oribi2::ProgramArguments(argc, argv), out, err, nullptr,
                                input_closed ? nullptr : stdin);
  } catch (const std::bad_alloc&) {
    oribi2::ToolMessage(err) << oribi2::kOutOfMemory << "\n";
    err.flush();
    return oribi2::kExitFailed;
  }
}
