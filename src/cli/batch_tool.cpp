#include "cli/batch_tool.h"

#include <charconv>
#include <optional>
#include <ostream>

#include "decoding/channel_table.h"
#include "decoding/decoder.h"
#include "exports/display_text.h"
#include "exports/mag_table.h"
#include "exports/number_text.h"
#include "exports/tlm_report.h"

namespace oribi2 {
namespace {

constexpr std::string_view kUsage =
    "usage: oribi2-batch [options] LOG...\n"
    "Decodes the logs as one batch, in the order given, and writes the telemetry table\n"
    "beside each log (its name cut at the first '.', then \".csv\").\n"
    "\n"
    "options:\n"
    "  --mag                    write the magnetometer table of all records (\"_mag.csv\"\n"
    "                           beside the last log)\n"
    "  --report N               write the TLM report of record N (\".tlm\" beside the last log)\n"
    "  --decimal-separator C    decimal separator of every number (default: the locale's)\n"
    "  --help                   show this text\n"
    "\n"
    "exit status: 0 every run ended normally, 1 a run or an export failed, 2 usage error\n";

struct Options {
  bool mag = false;
  std::optional<std::int64_t> report;
  char separator = 0;
  std::vector<std::string> logs;
};

// Fills `options`; returns an error text for a usage error, "" when all is well.
std::string ParseArgs(const std::vector<std::string>& args, Options& options, bool& help) {
  bool only_logs = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (only_logs || a.empty() || a[0] != '-' || a == "-") {
      options.logs.push_back(a);
    } else if (a == "--") {
      only_logs = true;
    } else if (a == "--help" || a == "-h") {
      help = true;
    } else if (a == "--mag") {
      options.mag = true;
    } else if (a == "--report" || a == "--decimal-separator") {
      if (i + 1 >= args.size()) return a + " needs a value";
      const std::string& v = args[++i];
      if (a == "--report") {
        std::int64_t n = 0;
        const auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
        if (ec != std::errc() || ptr != v.data() + v.size() || n < 1) {
          return "--report needs a record number of 1 or more, not \"" + v + "\"";
        }
        options.report = n;
      } else {
        if (v.size() != 1) return "--decimal-separator needs one character, not \"" + v + "\"";
        options.separator = v[0];
      }
    } else {
      return "unknown option " + a;
    }
  }
  if (!help && options.logs.empty()) return "no log given";
  return "";
}

void PrintSummary(std::ostream& out, const RunReport& run) {
  const AcceptanceCounts& c = run.counts;
  out << run.log.string() << ": " << c.records_appended << " records appended, " << c.frames_read
      << " frames read, " << c.Rejected() << " rejected (other source " << c.rejected_other_source
      << ", command 9 " << c.rejected_command9 << ", cut off " << c.rejected_cut_off
      << ", too short " << c.rejected_too_short << ", malformed " << c.rejected_malformed << ")\n";
}

void PrintFailures(std::ostream& err, const RunReport& run) {
  for (const RunFailure& f : run.failures) {
    err << "oribi2-batch: " << f.file.string() << ": " << f.what << ": " << f.reason << "\n";
  }
}

PanelRows PanelFor(const TelemetryRecord& record, char separator) {
  PanelRows rows;
  for (int ch = 0; ch < kReportChannels; ++ch) {
    const ChannelInfo& info = Channel(ch);
    rows[static_cast<std::size_t>(ch)] = {
        std::string(info.label),
        DisplayText(ch, record.Values[static_cast<std::size_t>(ch)], separator),
        std::string(info.unit)};
  }
  return rows;
}

}  // namespace

int RunBatchTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 TimeSource* time) {
  Options options;
  bool help = false;
  if (const std::string usage_error = ParseArgs(args, options, help); !usage_error.empty()) {
    err << "oribi2-batch: " << usage_error << "\n" << kUsage;
    return kExitUsage;
  }
  if (help) {
    out << kUsage;
    return kExitOk;
  }
  const char separator = options.separator != 0 ? options.separator : SystemDecimalSeparator();

  Decoder decoder(time);
  decoder.SetDecimalSeparator(separator);
  decoder.StartBatch();
  for (const std::string& log : options.logs) {
    const bool ok = decoder.DecodeLogFile(log);
    PrintSummary(out, decoder.LastRun());
    PrintFailures(err, decoder.LastRun());
    if (!ok) {
      err << "oribi2-batch: batch ended at " << log << "\n";
      return kExitFailed;
    }
  }

  int status = kExitOk;
  const std::filesystem::path last_log = options.logs.back();
  if (options.mag) {
    std::string error;
    const auto path =
        WriteMagTable(last_log, decoder.Store(), decoder.RecordCount(), separator, error);
    if (!error.empty()) {
      err << "oribi2-batch: " << path.string() << ": magnetometer table not written: " << error
          << "\n";
      status = kExitFailed;
    }
  }
  if (options.report) {
    const std::int64_t n = *options.report;
    if (n > decoder.RecordCount()) {
      err << "oribi2-batch: no record " << n << ": the batch has " << decoder.RecordCount()
          << " records\n";
      status = kExitFailed;
    } else {
      std::string error;
      const auto path = WriteTlmReport(last_log, PanelFor(decoder.Records(n), separator), error);
      if (!error.empty()) {
        err << "oribi2-batch: " << path.string() << ": TLM report not written: " << error << "\n";
        status = kExitFailed;
      }
    }
  }
  return status;
}

}  // namespace oribi2
