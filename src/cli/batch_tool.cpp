// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/batch_tool.h"

#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <ostream>
#include <system_error>
#include <thread>

#include "cli/command_line.h"
#include "cli/exit_status.h"
#include "cli/frame_lister.h"
#include "cli/receive.h"
#include "cli/sharing.h"
#include "cli/tool_message.h"
#include "decoding/channel_table.h"
#include "decoding/channel_values.h"
#include "decoding/utc_text.h"
#include "exports/analysis_table.h"
#include "exports/display_text.h"
#include "exports/limits_text.h"
#include "exports/number_text.h"
#include "limits/limits.h"
#include "program_info.h"
#include "batch/batch.h"

namespace oribi2 {
namespace {

// Fits a terminal of 80 columns.
constexpr std::string_view kUsage =
    "usage: oribi2-batch [options] LOG...\n"
    "Decodes the logs as one batch, in the order given, and writes the telemetry\n"
    "table beside each log (its name cut at the first '.', then \".csv\"). A LOG of\n"
    "'-' is standard input.\n"
    "\n"
    "options:\n"
    "  --mag                  write the magnetometer table of all records\n"
    "                         (\"_mag.csv\" beside the last log)\n"
    "  --report=N             write the TLM report of record N (\".tlm\" beside the\n"
    "                         last log)\n"
    "  --decimal-separator=C  decimal separator of every number (default: the\n"
    "                         locale's): one printable character other than ';',\n"
    "                         '+', '-', a digit or white space\n"
    "  --export=FILE          write the analysis table of the whole batch to FILE\n"
    "                         ('-': standard output, the summaries then go to\n"
    "                         standard error): CSV with ',' and '.', one line per\n"
    "                         record with its UTC time, log, frame offset, first\n"
    "                         record of the same beacon and all 31 channels with\n"
    "                         their units\n"
    "  --dedupe               leave a beacon already in the analysis table out of it\n"
    "                         (the first copy stays); needs --export\n"
    "  --limits=FILE          judge every value against the limits in FILE (TOML: a\n"
    "                         table per channel, named as in the analysis table,\n"
    "                         with any of red_low, yellow_low, yellow_high,\n"
    "                         red_high); after each log's summary a line per channel\n"
    "                         outside its limits, and the analysis table gains the\n"
    "                         column out_of_limits\n"
    "  --no-tables            write no table beside each log (--export, --mag and\n"
    "                         --report still work): a long mission then takes time\n"
    "                         in proportion to its records; needed for standard\n"
    "                         input, which has no folder\n"
    "  --receive=SOURCE       receive beacons live instead of reading logs, until\n"
    "                         SIGINT or SIGTERM, printing one line per beacon.\n"
    "                         SOURCE is tcp:HOST:PORT (a KISS TNC over TCP, e.g.\n"
    "                         tcp:localhost:8001), serial:DEVICE:BAUD (a KISS TNC on\n"
    "                         a serial line) or file:LOG (a growing log, followed);\n"
    "                         at the end the capture's (or the followed log's) table\n"
    "                         is written beside it, and --export, --mag and --report\n"
    "                         are named after it\n"
    "  --capture-dir=DIR      with a TNC, capture every byte from it in DIR, in a\n"
    "                         new log named after the source and the UTC start\n"
    "  --share=URL            share each beacon that has a reception stamp with the\n"
    "                         SiDS server at URL (may be given more than once), e.g.\n"
    "                         https://db.satnogs.org/api/telemetry/; from the logs,\n"
    "                         or live with --receive. Needs the three settings below\n"
    "  --station=CALL         the station's call sign, sent with each frame\n"
    "  --position=LAT,LON     the station's position in decimal degrees, north and\n"
    "                         east positive (52.52,13.405)\n"
    "  --norad-id=N           the satellite's catalogue number\n"
    "  --outbox=DIR           keep each server's frames until it has answered in DIR\n"
    "                         (default: the state folder's oribi2/outbox)\n"
    "  --share-wait=SECONDS   at the end, wait at most this long for the servers\n"
    "                         (default 30); what is still waiting stays in the\n"
    "                         outbox and goes first next time\n"
    "  --share-ca=FILE        check the servers' certificates against the authority\n"
    "                         in FILE, not the system's\n"
    "  --share-dry-run        print each POST instead of sending it\n"
    "  --frames               list every frame of the logs, and write no table:\n"
    "                         CSV to standard output (log, frame, offset, length,\n"
    "                         verdict, record, source, hex), the summaries to\n"
    "                         standard error; with --receive, frames as they\n"
    "                         arrive. Takes no --export, --mag, --report, --limits\n"
    "  --format=FORM          text (the default) or jsonl: the frame listing, or\n"
    "                         --receive's line per beacon, as JSON Lines (one\n"
    "                         object per line, numbers always with '.')\n"
    "  -h, --help             show this text\n"
    "  -V, --version          show the version\n"
    "  --                     every argument after it is a log\n"
    "An option's value follows its name after '=' or as the next argument.\n"
    "\n"
    "exit status: 0 every run ended normally and every output was written; 1 a run\n"
    "failed, an output was not written, a shared frame was refused or not stored,\n"
    "or standard output or error could not be written; 2 usage error; 141 standard\n"
    "output's reader went away (a broken pipe)\n";

// Printed after every usage error message.
constexpr std::string_view kTryHelp = "Try 'oribi2-batch --help'.\n";

// Each id has its own case in ParseArgs' switch and its own entry in kOptions.
enum OptionId {
  kHelp,
  kVersion,
  kMag,
  kReport,
  kSeparator,
  kExport,
  kDedupe,
  kNoTables,
  kReceive,
  kCaptureDir,
  kLimits,
  kShare,
  kShareDryRun,
  kShareWait,
  kShareCa,
  kStation,
  kPosition,
  kNoradId,
  kOutbox,
  kFrames,
  kFormat
};

// Each entry is {id, long name, short letter or 0 for none, whether the option takes a value};
// only help and version have a short form.
constexpr OptionRule kOptions[] = {
    {kHelp, "help", 'h', false},
    {kVersion, "version", 'V', false},
    {kMag, "mag", 0, false},
    {kReport, "report", 0, true},
    {kSeparator, "decimal-separator", 0, true},
    {kExport, "export", 0, true},
    {kDedupe, "dedupe", 0, false},
    {kNoTables, "no-tables", 0, false},
    {kReceive, "receive", 0, true},
    {kCaptureDir, "capture-dir", 0, true},
    {kLimits, "limits", 0, true},
    {kShare, "share", 0, true},
    {kShareDryRun, "share-dry-run", 0, false},
    {kShareWait, "share-wait", 0, true},
    {kShareCa, "share-ca", 0, true},
    {kStation, "station", 0, true},
    {kPosition, "position", 0, true},
    {kNoradId, "norad-id", 0, true},
    {kOutbox, "outbox", 0, true},
    {kFrames, "frames", 0, false},
    {kFormat, "format", 0, true},
};

// Holds the settings as given on the command line; ParseArgs fills them first and then checks how
// they combine.
struct Options {
  bool help = false;
  bool version = false;
  bool mag = false;
  bool dedupe = false;
  bool no_tables = false;
  std::optional<std::string> export_file;
  std::optional<std::string> limits_file;
  // Set only from a value of 1 or more.
  std::optional<std::int64_t> report;
  // 0 means not given; RunBatchTool then uses the locale's separator.
  char separator = 0;
  std::vector<std::string> logs;
  std::optional<std::string> receive;
  std::optional<std::string> capture_dir;
  ShareRequest share;
  bool frames = false;
  bool jsonl = false;
};

// The one name taken for standard input, both as a log and as the --export file.
bool IsStandardStream(std::string_view name) { return name == kStandardStreamName; }

// Why `v` cannot separate the decimals, "" when it can. A separator must not be taken for a
// field separator, a digit, a sign or the end of a field.
std::string SeparatorProblem(const std::string& v) {
  // A character that takes more than one byte in UTF-8 is refused here, as is an empty value.
  if (v.size() != 1) return "needs one character of one byte";
  const char c = v[0];
  if (c == ';') return "cannot be ';', which separates the fields";
  if (c >= '0' && c <= '9') return "cannot be a digit";
  if (c == '-' || c == '+') return "cannot be a sign";
  if (c == ' ') return "cannot be white space";
  // Control bytes and every byte from 0x7F up are refused; space was caught above so that it gets
  // its own message.
  if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) {
    return "needs a printable character";
  }
  return "";
}

// Arguments are UTF-8 on Windows (and bytes elsewhere, taken as they are).
std::filesystem::path PathOf(const std::string& arg) {
  // Building the path from a u8string makes it read the bytes as UTF-8, rather than in the narrow
  // system encoding.
  return std::filesystem::path(std::u8string(arg.begin(), arg.end()));
}

// Passes the options that a live session uses on to RunReceive; dedupe and limits are not among
// them, because ParseArgs refuses both with --receive.
ReceiveOptions ReceiveOptionsOf(const Options& options) {
  ReceiveOptions receive;
  receive.source = options.receive.value_or("");
  if (options.capture_dir) receive.capture_dir = PathOf(*options.capture_dir);
  if (options.export_file) receive.export_file = PathOf(*options.export_file);
  receive.report = options.report;
  receive.mag = options.mag;
  receive.no_tables = options.no_tables;
  receive.separator = options.separator;
  receive.share = options.share;
  receive.frames = options.frames;
  receive.jsonl = options.jsonl;
  return receive;
}

// Fills `options`; returns an error text for a usage error, "" when all is well.
std::string ParseArgs(const std::vector<std::string>& args, Options& options) {
  // Syntax errors such as an unknown option or a missing value come back from ParseCommandLine and
  // are returned unchanged.
  CommandLine line = ParseCommandLine(args, kOptions);
  if (!line.error.empty()) return line.error;
  // Options are applied in the order given: a repeated value option keeps its last value, except
  // --share, which collects every URL.
  for (const GivenOption& o : line.options) {
    const std::string& v = o.value;
    switch (o.id) {
      case kHelp:
        options.help = true;
        break;
      case kVersion:
        options.version = true;
        break;
      case kMag:
        options.mag = true;
        break;
      case kDedupe:
        options.dedupe = true;
        break;
      case kNoTables:
        options.no_tables = true;
        break;
      case kExport:
        // An empty value, as in "--export=", is refused.
        if (v.empty()) return "--export needs a file";
        options.export_file = v;
        break;
      case kReport: {
        std::int64_t n = 0;
        // The whole value must parse: "12x" stops at 'x' and fails the end check, "0" fails n < 1,
        // and a number beyond int64 sets errc::result_out_of_range.
        const auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
        if (ec != std::errc() || ptr != v.data() + v.size() || n < 1) {
          return "--report needs a record number of 1 or more, not \"" + EscapeControls(v) + "\"";
        }
        options.report = n;
        break;
      }
      case kSeparator:
        if (const std::string problem = SeparatorProblem(v); !problem.empty()) {
          return "--decimal-separator " + problem + ", not \"" + EscapeControls(v) + "\"";
        }
        // Safe because SeparatorProblem has just confirmed exactly one byte.
        options.separator = v[0];
        break;
      case kReceive:
        // An empty or malformed source is left for ReceiveUsageProblem, which runs below once
        // --receive is known.
        options.receive = v;
        break;
      case kCaptureDir:
        if (v.empty()) return "--capture-dir needs a folder";
        options.capture_dir = v;
        break;
      case kLimits:
        if (v.empty()) return "--limits needs a file";
        options.limits_file = v;
        break;
      case kShare:
        options.share.urls.push_back(v);
        break;
      case kShareDryRun:
        options.share.dry_run = true;
        break;
      case kShareWait:
        options.share.wait = v;
        break;
      case kShareCa:
        options.share.ca_file = v;
        break;
      case kStation:
        options.share.station = v;
        break;
      case kPosition:
        options.share.position = v;
        break;
      case kNoradId:
        options.share.norad_id = v;
        break;
      case kOutbox:
        options.share.outbox = v;
        break;
      case kFrames:
        options.frames = true;
        break;
      case kFormat:
        if (v != "text" && v != "jsonl") {
          return "--format needs text or jsonl, not \"" + EscapeControls(v) + "\"";
        }
        // Only "text" or "jsonl" get this far, so jsonl is true exactly for "jsonl".
        options.jsonl = v == "jsonl";
        break;
    }
  }
  // The operands keep their command-line order, which is the order the batch decodes them.
  options.logs = std::move(line.operands);
  // Help and version skip every combination check below, so "--help" is still answered next to
  // options that conflict.
  if (options.help || options.version) return "";
  if (std::string problem = ShareUsageProblem(options.share); !problem.empty()) {
    return EscapeControls(problem);
  }
  // When several options conflict, only the first one found in this order (export, mag, report,
  // limits) is named.
  if (options.frames) {
    // The listing is the whole of standard output: nothing else is written.
    const char* other = options.export_file ? "--export"
                        : options.mag       ? "--mag"
                        : options.report    ? "--report"
                        : options.limits_file ? "--limits"
                                              : nullptr;
    if (other != nullptr) return std::string("--frames lists frames only: it takes no ") + other;
  } else if (options.jsonl && !options.receive) {
    return "--format=jsonl needs --frames or --receive";
  }
  // A live session returns from this branch, so every check after it applies to a batch of logs
  // only.
  if (options.receive) {
    if (!options.logs.empty()) {
      return "a live session reads no logs: " + EscapeControls(options.logs.front());
    }
    if (options.dedupe) return "--dedupe is for a batch of logs, not --receive";
    if (options.limits_file) return "--limits is for a batch of logs, not --receive";
    return ReceiveUsageProblem(ReceiveOptionsOf(options));
  }
  if (options.capture_dir) return "--capture-dir needs --receive";
  if (options.logs.empty()) return "no log given";
  if (options.dedupe && !options.export_file) return "--dedupe needs --export";
  // Counts the '-' operands; "- -" is refused because a stream can be read only once.
  const auto in = std::count_if(options.logs.begin(), options.logs.end(), IsStandardStream);
  if (in > 1) return "standard input ('-') can be read once only";
  // With --frames no table is written in any case (RunBatchTool turns WriteTables off), so '-'
  // then needs no --no-tables.
  if (in == 1 && !options.no_tables && !options.frames) {
    return "standard input ('-') has no folder for its table: give --no-tables";
  }
  // Only the last log names the --mag and --report files, so "- a.log --mag --no-tables" passes
  // while "a.log - --mag --no-tables" does not.
  if (IsStandardStream(options.logs.back()) && (options.mag || options.report)) {
    return std::string(options.mag ? "--mag" : "--report") +
           " writes beside the last log, and standard input ('-') has no folder";
  }
  return "";
}

void PrintSummary(std::ostream& out, const RunReport& run) {
  const AcceptanceCounts& c = run.counts;
  out << Name(run.log) << ": " << c.records_appended << " records appended, " << c.frames_read
      << " frames read, ";
  // A reception stamp is used, not rejected; a log without stamps reads as it always has.
  const std::int64_t stamps = c.rejected_command9;
  // Command-9 rejections are counted as stamps: with 10 rejected of which 3 are command 9, this
  // prints "7 rejected" and later "3 stamps, ".
  out << c.Rejected() - stamps << " rejected (other source " << c.rejected_other_source;
  // When there are no stamps, the zero is shown among the rejections instead of as a stamp count.
  if (stamps == 0) out << ", command 9 0";
  out << ", cut off " << c.rejected_cut_off << ", too short " << c.rejected_too_short
      << ", malformed " << c.rejected_malformed << "), ";
  if (stamps > 0) out << stamps << " stamps, ";
  out << "stamp out of range " << c.stamps_out_of_range << "\n";
}

// Judges the records of each run on a second thread while the run reads its log, in blocks of
// records appended a moment ago; the tally is complete once asked for. Where no thread can be
// started, the blocks are judged on the run's thread.
class ExcursionCounter : public DecodeRunListener {
 public:
  // Keeps references only: the limits and the batch must outlive the counter.
  ExcursionCounter(const Limits& limits, const Batch& decoder)
      : limits_(limits), decoder_(decoder) {}
  // Joins any running judging thread; a std::thread that is still joinable when destroyed would
  // end the program.
  ~ExcursionCounter() override { Finish(); }
  ExcursionCounter(const ExcursionCounter&) = delete;
  ExcursionCounter& operator=(const ExcursionCounter&) = delete;

  // Joins the previous run's thread, then starts from the batch's current count, so that only
  // records this run appends are judged; with 500 records already in the batch, judging starts at
  // record 501.
  void RunStarted() override {
    Finish();
    tally_.Clear();
    judged_ = decoder_.RecordCount();
    handed_ = judged_;
    finishing_ = false;
    // finishing_ is reset before the new thread starts, so the thread does not see the previous
    // run's flag.
    try {
      judge_ = std::thread([this] { Judge(); });
    } catch (const std::system_error&) {
      // One thread then: blocks are judged as they are handed over.
    }
  }
  void FrameDone() override {
    // Hands over only once at least kBlock records are waiting: with 500 handed over, the handover
    // comes at 1524, not on every frame.
    if (decoder_.RecordCount() - handed_ >= kBlock) HandOver(false);
  }
  void RunFinished(std::int64_t) override {}

  // The records of the last run, also of one that ended early.
  const LimitTally& Tally() {
    // Hands over the final count and joins, so tally_ covers every record of the run and can be
    // read without the lock.
    HandOver(true);
    Finish();
    return tally_;
  }

 private:
  static constexpr std::int64_t kBlock = 1024;

  void HandOver(bool finishing) {
    const std::int64_t count = decoder_.RecordCount();
    // With no thread, the records are judged right here on the calling thread.
    if (!judge_.joinable()) {
      handed_ = count;
      JudgeUpTo(count);
      return;
    }
    {
      const std::lock_guard lock(mutex_);
      handed_ = count;
      // Once set, finishing_ stays set until RunStarted resets it after the join, so a later
      // HandOver(false) cannot clear it.
      finishing_ = finishing_ || finishing;
    }
    handed_over_.notify_one();
  }

  void Judge() {
    std::unique_lock lock(mutex_);
    for (;;) {
      // Wakes for new records or for the end; a spurious wake-up just waits again.
      handed_over_.wait(lock, [this] { return finishing_ || handed_ > judged_; });
      const std::int64_t count = handed_;
      // Returns only when all that was handed over is judged; if finishing comes with records
      // still pending, they are judged first and the loop returns on its next pass.
      if (count == judged_ && finishing_) return;
      // Judging runs without the lock, so the run's thread can hand over more records meanwhile.
      lock.unlock();
      JudgeUpTo(count);
      lock.lock();
    }
  }

  // On the judging thread while there is one: judged_ and the tally are its own until joined.
  void JudgeUpTo(std::int64_t count) {
    while (judged_ < count) {
      // Record numbers start at 1, so with 500 judged the span begins at record 501; the loop goes
      // round again whenever a span ends before count.
      const auto records = decoder_.Store().Contiguous(judged_ + 1, count - judged_);
      // ++judged_ passes each record its own number, which the tally keeps for the first
      // excursion.
      for (const TelemetryRecord& record : records) tally_.Add(limits_, record, ++judged_);
    }
  }

  void Finish() {
    // After the join the thread is no longer joinable, so calling Finish again returns at once.
    if (!judge_.joinable()) return;
    {
      const std::lock_guard lock(mutex_);
      finishing_ = true;
    }
    handed_over_.notify_one();
    judge_.join();
  }

  const Limits& limits_;
  const Batch& decoder_;
  LimitTally tally_;
  std::int64_t judged_ = 0;
  std::int64_t handed_ = 0;  // read by FrameDone() on the run's thread, written under the lock
  bool finishing_ = false;
  std::mutex mutex_;
  std::condition_variable handed_over_;
  std::thread judge_;
};

// One line per channel with values outside its limits.
void PrintExcursions(std::ostream& out, const LimitTally& tally) {
  // Channels with no value outside their limits are left out, so a clean run prints nothing after
  // its summary.
  for (int ch = 0; ch < kChannelCount; ++ch) {
    const LimitTally::Channel& c = tally.Of(ch);
    if (c.Outside() == 0) continue;
    out << "  " << ChannelColumnName(ch) << ": " << c.yellow << " yellow, " << c.red
        << " red, first record " << c.first_record << " at " << UtcText(c.first_time.Millis(), UtcForm::kIso)
        << "\n";
  }
}

// After each run: its summary and excursions to `summaries`, its failures to `err`.
class RunPrinter : public DecodeRunListener {
 public:
  RunPrinter(std::ostream& summaries, std::ostream& err, ExcursionCounter* excursions,
             ToolSharing* sharing)
      : summaries_(summaries), err_(err), excursions_(excursions), sharing_(sharing) {}

  void RunStarted() override {}
  void FrameDone() override {}
  void RunFinished(std::int64_t) override {}
  // Tally() finishes judging the run just reported before its excursions are printed under its
  // summary.
  void RunReported(const RunReport& run) override {
    PrintSummary(summaries_, run);
    if (excursions_ != nullptr) PrintExcursions(summaries_, excursions_->Tally());
    PrintFailures(err_, run.failures, "batch", 0);
    if (sharing_ != nullptr) sharing_->ShowProgress();
  }

 private:
  std::ostream& summaries_;
  std::ostream& err_;
  ExcursionCounter* excursions_;
  ToolSharing* sharing_;
};

// Tells the frame listing which log its frames come from, and writes it out after each run.
class FrameListingRuns : public DecodeRunListener {
 public:
  // Keeps a reference to the log names as typed, which must outlive the listener.
  FrameListingRuns(FrameLister& lister, const std::vector<std::string>& logs)
      : lister_(lister), logs_(logs) {}

  void LogStarting(std::size_t index, std::size_t, const std::filesystem::path&) override {
    // index picks the name as typed, '-' included, so the listing shows what the user gave rather
    // than the resolved path.
    lister_.StartLog(logs_[index]);
  }
  void RunStarted() override {}
  void FrameDone() override {}
  void RunFinished(std::int64_t) override {}
  // Writes out each log's frames once its run is reported, since the lister does not flush each
  // line.
  void RunReported(const RunReport&) override { lister_.Flush(); }

 private:
  FrameLister& lister_;
  const std::vector<std::string>& logs_;
};

}  // namespace

int RunBatchTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 TimeSource* time, std::FILE* in) {
  // Whatever went well, output that could not be written is a failure.
  auto finish = [&](int status) {
    out.flush();
    if (out.fail()) ToolMessage(err) << "standard output could not be written\n";
    err.flush();
    // A write failure changes only a success into a failure: a status of 1 or 2 is kept as it is.
    return (out.fail() || err.fail()) && status == kExitOk ? kExitFailed : status;
  };
  Options options;
  if (const std::string usage_error = ParseArgs(args, options); !usage_error.empty()) {
    // A usage error does not go through finish: it exits with 2 even if standard error cannot be
    // written.
    ToolMessage(err) << usage_error << "\n" << kTryHelp;
    err.flush();
    return kExitUsage;
  }
  if (options.help) {
    out << kUsage;
    return finish(kExitOk);
  }
  if (options.version) {
    out << "oribi2-batch " << kProgramVersion << "\n";
    return finish(kExitOk);
  }
  // A live session returns its own status; nothing below applies to it.
  if (options.receive) return finish(RunReceive(ReceiveOptionsOf(options), out, err, time));
  // Read as an empty log, a closed standard input would pass for a log without records.
  if (in == nullptr && std::any_of(options.logs.begin(), options.logs.end(), IsStandardStream)) {
    err << "oribi2-batch: standard input ('-') is closed\n";
    return finish(kExitFailed);
  }
  // A bad limits file is refused before anything is decoded.
  std::optional<Limits> limits;
  // A limits file that cannot be used counts as a usage error (status 2), not as a failed run.
  if (options.limits_file) {
    LimitsFile read = ReadLimitsFile(PathOf(*options.limits_file));
    if (!read.ok()) {
      ToolMessage(err) << LimitsProblemText(*read.problem) << "\n";
      return finish(kExitUsage);
    }
    limits = std::move(read.limits);
  }
  char separator = options.separator;
  if (separator == 0) {
    const LocaleSeparator locale = SystemDecimalSeparator();
    separator = locale.separator;
    // replaced means the locale's separator was more than one byte and has been swapped for '.',
    // as the message says.
    if (locale.replaced) {
      ToolMessage(err) << "the locale's decimal separator takes more than one byte; numbers "
             "are written with \".\"\n";
    }
  }

  // Only "--export=-" sends the analysis table to standard output, which then moves the summaries
  // to standard error.
  const bool export_out = options.export_file && IsStandardStream(*options.export_file);
  // Standard output holds the table, or the frame listing, alone then.
  std::ostream& summaries = export_out || options.frames ? err : out;

  Batch batch(time);
  batch.SetDecimalSeparator(separator);
  // The frame listing writes no tables, whatever --no-tables says.
  batch.WriteTables(!options.no_tables && !options.frames);
  // Record origins are kept only when an analysis table will be written.
  batch.KeepRecordOrigins(options.export_file.has_value());
  std::optional<ExcursionCounter> excursions;
  if (limits) {
    excursions.emplace(*limits, batch);
    batch.AddRunListener(&*excursions);
  }
  std::optional<ToolSharing> sharing;
  if (options.share.Asked()) {
    sharing.emplace(options.share, out, err);
    batch.SetBeaconListener(sharing->Listener());
  }
  std::optional<FrameLister> lister;
  std::optional<FrameListingRuns> listing_runs;
  if (options.frames) {
    // Lines are not flushed one by one; FrameListingRuns flushes after each run.
    lister.emplace(out, options.jsonl, /*flush_each_line=*/false);
    listing_runs.emplace(*lister, options.logs);
    batch.SetFrameListener(&*lister);
    batch.AddRunListener(&*listing_runs);
  }
  RunPrinter printer(summaries, err, excursions ? &*excursions : nullptr,
                     sharing ? &*sharing : nullptr);
  batch.AddRunListener(&printer);
  std::vector<BatchLog> logs;
  for (const std::string& log : options.logs) {
    // Only the '-' entry carries a stream; every other log is given by its path alone.
    logs.push_back({PathOf(log), IsStandardStream(log) ? in : nullptr});
  }
  const BatchReport decoded = batch.DecodeBatch(logs, in);
  int status = kExitOk;
  for (const RunReport& run : decoded.runs) {
    // Any failed run makes the status 1, but outputs are still written when the batch ended
    // normally.
    if (!run.failures.empty()) status = kExitFailed;
  }
  // The beacons decoded are shared, however the batch ended.
  auto finish_sharing = [&] {
    if (!sharing) return;
    // The beacon listener is cleared before sharing waits for its servers in Finish.
    batch.SetBeaconListener(nullptr);
    if (sharing->Finish() != kExitOk) status = kExitFailed;
  };
  // A batch that did not end normally writes none of the batch outputs; the beacons decoded so far
  // are still shared.
  if (!decoded.ended_normally) {
    if (decoded.ended_at) ToolMessage(err) << "batch ended at " << Name(*decoded.ended_at) << "\n";
    status = kExitFailed;
    finish_sharing();
    return finish(status);
  }

  OutputRequest request;
  // ParseArgs has made sure there is at least one log, so back() is valid here.
  request.named_after = logs.back().path;
  request.mag = options.mag;
  request.report = options.report;
  if (export_out) {
    request.analysis_stream = &out;
  } else if (options.export_file) {
    request.analysis_file = PathOf(*options.export_file);
  }
  request.dedupe = options.dedupe;
  request.limits = limits ? &*limits : nullptr;
  const OutputReport outputs = batch.WriteOutputs(request);
  // Output failures are printed together with the batch's record count.
  PrintFailures(err, outputs.failures, "batch", batch.RecordCount());
  if (!outputs.failures.empty()) status = kExitFailed;
  finish_sharing();
  // finish flushes both streams and turns a write failure of either into status 1.
  return finish(status);
}

}  // namespace oribi2
