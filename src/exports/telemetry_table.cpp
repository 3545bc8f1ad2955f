#include "exports/telemetry_table.h"

#include "decoding/channel_table.h"
#include "exports/number_text.h"
#include "exports/output_path.h"
#include "exports/text_file_writer.h"

namespace oribi2 {

namespace {
constexpr int kTableChannels = 29;  // 0 to 28: the computed channels are left out
}

std::string TelemetryTableHeader() {
  std::string header;
  for (int ch = 0; ch < kTableChannels; ++ch) {
    header += Channel(ch).label;
    header += ';';
  }
  return header;
}

std::string WriteTelemetryTable(const std::filesystem::path& log, const RecordStore& store,
                                std::int64_t count, char decimal_separator) {
  TextFileWriter out(DerivedOutputPath(log, kTableSuffix), log);
  out.WriteLine(TelemetryTableHeader());
  for (std::int64_t i = 1; i <= count && out.ok(); ++i) {
    std::string& block = out.Block();
    const auto& values = store.Records(i).Values;
    for (int ch = 0; ch < kTableChannels; ++ch) {
      AppendFixedText(block, values[static_cast<std::size_t>(ch)], decimal_separator);
      block.push_back(';');
    }
    block.append("\r\n");
    out.BlockWritten();
  }
  out.Commit();
  return out.Error();
}

}  // namespace oribi2
