// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/batch_tool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <sstream>
#include <thread>

#include "exports/display_text.h"
#include "loggen/log_generator.h"
#include "program_info.h"
#include "support/frames.h"
#include "support/test_support.h"

namespace oribi2 {
namespace {

using testing::FixedTimeSource;
using testing::ReadCrLfLines;
using testing::TempDir;

// Fixture shared by every test below: gtest builds a fresh one per test, so each test gets its own
// temporary folder, its own captured output and error streams, and the same clock. MakeLog leaves
// in accepted_ how many beacons the generator says the decoder should accept, and tests compare
// against that rather than against the beacon count asked for.
class BatchToolTest : public ::testing::Test {
 protected:
  // A generated pass of `beacons` beacons among other stations' frames.
  std::string MakeLog(const std::string& name, int beacons, bool awkward = false) {
    loggen::PassOptions options;
    options.beacons = beacons;
    options.other_stations = true;
    options.awkward = awkward;
    loggen::PassSummary summary;
    // GeneratePass returns the log's bytes and fills the summary with what it put in them; the
    // file is written under the name exactly as given.
    testing::WriteFile(dir_.path() / Path(name), loggen::GeneratePass(options, &summary));
    // Overwritten by each call, so after two MakeLog calls it holds only the second log's count.
    accepted_ = summary.beacons_accepted;
    // Returned in UTF-8 form so it can be matched against what the tool prints for the log.
    return Utf8(dir_.path() / Path(name));
  }

  // Names as the tool takes and prints them: UTF-8 on Windows, bytes elsewhere.
  static std::filesystem::path Path(const std::string& name) {
    // Each char is copied unchanged into a char8_t, and a path built from a u8string reads it as
    // UTF-8 whatever the locale, so names made of raw bytes reach the platform as the test wrote
    // them.
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
  }
  static std::string Utf8(const std::filesystem::path& path) {
    // The inverse of Path for the names the platform can hold, giving back the bytes the tool is
    // expected to print.
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
  }

  // Both streams are emptied first, so every assertion after a Run sees only that run's output;
  // every run goes by the fixture's clock_.
  int Run(std::vector<std::string> args) {
    out_.str("");
    err_.str("");
    return RunBatchTool(args, out_, err_, &clock_);
  }

  // Holds every log and output of one test; outputs land here because the tool writes them beside
  // the logs.
  TempDir dir_;
  FixedTimeSource clock_;
  std::ostringstream out_;
  std::ostringstream err_;
  // Set by MakeLog; zero until it is first called.
  std::int64_t accepted_ = 0;
};

// One awkward pass: the table holds a header and one line per accepted record, and the rejections
// appear in the summary, not as errors.
TEST_F(BatchToolTest, DecodesALogAndWritesItsTable) {
  // awkward=true has the generator add frames the decoder rejects; the checks below expect one of
  // them cut off and one malformed.
  const std::string log = MakeLog("pass.kss", 40, /*awkward=*/true);
  ASSERT_EQ(Run({log}), kExitOk) << err_.str();
  // The table lands beside the log, named after it with .csv in place of .kss.
  const auto table = ReadCrLfLines(dir_ / "pass.csv");
  // Header line plus one line per accepted record, e.g. 1 + accepted_.
  EXPECT_EQ(static_cast<std::int64_t>(table.size()), 1 + accepted_);
  EXPECT_NE(out_.str().find(log + ": " + std::to_string(accepted_) + " records appended"),
            std::string::npos)
      << out_.str();
  // The awkward cases show up among the rejections by reason.
  EXPECT_NE(out_.str().find("cut off 1"), std::string::npos) << out_.str();
  EXPECT_NE(out_.str().find("malformed 1"), std::string::npos) << out_.str();
  // Rejected frames are only counted in the summary on standard output; none of them is an error.
  EXPECT_EQ(err_.str(), "");
}

// Two logs in one batch: each gets a table, but the magnetometer table and the report are written
// only for the last log.
TEST_F(BatchToolTest, RecordsAccumulateOverTheBatchAndExportsAreNamedAfterTheLastLog) {
  const std::string first = MakeLog("a.kss", 3);
  const std::string second = MakeLog("b.1.kss", 2);
  // --report 5 names record 5 counted over the whole batch: a.kss gives records 1 to 3 and b.1.kss
  // gives 4 and 5, so record 5 exists only because counting carries on from one log to the next.
  ASSERT_EQ(Run({"--mag", "--report", "5", "--decimal-separator", ",", first, second}), kExitOk)
      << err_.str();
  // Header plus the first log's 3 records.
  EXPECT_EQ(ReadCrLfLines(dir_ / "a.csv").size(), 4u);
  // The table for b.1.kss is b.csv, the name cut at its first dot.
  const auto table = ReadCrLfLines(dir_ / "b.csv");
  // Header plus 5 records: the second table holds the records of both logs, not just its own 2.
  ASSERT_EQ(table.size(), 6u);
  // With "," as decimal separator the data lines hold commas; the fields are split by ';' as the
  // magnetometer header below shows.
  EXPECT_NE(table[1].find(','), std::string::npos) << table[1];
  const auto mag = ReadCrLfLines(dir_ / "b_mag.csv");
  ASSERT_EQ(mag.size(), 6u);
  // The fields are split by ';', which is why ';' is refused as a decimal separator further down.
  EXPECT_EQ(mag[0], "timestamp;mag_x;mag_y;mag_z;f;dir");
  // rfind(prefix, 0) == 0 is a starts-with check: the first data line opens with its timestamp.
  EXPECT_EQ(mag[1].rfind("2014-03-05 10:15:30;", 0), 0u) << mag[1];
  const auto report = ReadCrLfLines(dir_ / "b.tlm");
  ASSERT_EQ(report.size(), 17u);
  EXPECT_EQ(report[0], "Oribi-2 Telemetry Decoder");
  // Neither the magnetometer table nor the report is written for a log that is not the last.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "a_mag.csv"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "a.tlm"));
}

TEST_F(BatchToolTest, AFailedRunEndsTheBatch) {
  const std::string first = MakeLog("a.kss", 3);
  const std::string third = MakeLog("c.kss", 2);
  // Never created, so its run fails when the tool tries to open it.
  const std::string missing = (dir_ / "missing.kss").string();
  // a.kss is decoded, missing.kss fails, and c.kss is never reached.
  EXPECT_EQ(Run({"--mag", first, missing, third}), kExitFailed);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "a.csv"));
  // No c.csv: the batch stops at the failed log instead of skipping it.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "c.csv"));
  // No magnetometer table is written under the failed log's name either.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "missing_mag.csv"));
  // The failure message starts with the log's name and is followed by the reason the open failed.
  EXPECT_NE(err_.str().find(missing + ": cannot open: "), std::string::npos) << err_.str();
}

// A report asked for record 4 of a batch of 3 records fails the run and leaves no report file
// behind.
TEST_F(BatchToolTest, ReportOfARecordOutsideTheBatchFails) {
  const std::string log = MakeLog("a.kss", 3);
  EXPECT_EQ(Run({"--report", "4", log}), kExitFailed);
  EXPECT_NE(err_.str().find("no record 4"), std::string::npos) << err_.str();
  EXPECT_FALSE(std::filesystem::exists(dir_ / "a.tlm"));
}

// Every bad command line ends with kExitUsage, a hint line, and no table written, so the arguments
// are all checked before any log is decoded.
TEST_F(BatchToolTest, UsageErrors) {
  const std::string log = MakeLog("a.kss", 1);
  // The last case shows that an option with no value is caught even when it follows a log.
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{}, "no log given"},
      {{"--bogus", log}, "unknown option '--bogus'"},
      {{"--report"}, "option '--report' needs a value"},
      {{"--report", "x", log}, "--report needs a record number"},
      {{"--report", "0", log}, "--report needs a record number"},
      {{"--report", "3x", log}, "--report needs a record number"},
      {{"--decimal-separator", "ab", log}, "--decimal-separator needs one character of one byte"},
      {{"--dedupe", log}, "--dedupe needs --export"},
      {{log, "--export"}, "option '--export' needs a value"},
  };
  for (const auto& c : cases) {
    // The case's message labels the failure, so a broken case can be told from the others.
    EXPECT_EQ(Run(c.args), kExitUsage) << c.message;
    EXPECT_NE(err_.str().find(c.message), std::string::npos) << err_.str();
    EXPECT_NE(err_.str().find("\nTry 'oribi2-batch --help'.\n"), std::string::npos);
    // No table for the valid log in any case: nothing is decoded after a usage error.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "a.csv")) << c.message;
  }
}

// Each command line with its status and the first line it writes to standard error ("" for
// none); {log} stands for a log of one beacon. A usage error takes exactly two lines.
TEST_F(BatchToolTest, CommandLines) {
  // Some cases show rules of their own: "-hx" has its bundled short options checked letter by
  // letter; "--help" does not stop a later unknown option being reported; "--rep" is not taken for
  // --report; a control byte in an option name comes back as a \x escape; "--" ends the options,
  // so "--mag" after it is a log name and "-" after it is standard input.
  const std::string log = MakeLog("a.kss", 1);
  // With --export - the analysis table goes to standard output, so the per-log summary moves to
  // standard error, where it is the first line.
  const std::string summary = log + ": 1 records appended";
  // first_error_line is matched as a prefix, so cases whose message ends in a system's reason give
  // only the part before it.
  const struct {
    std::vector<std::string> args;
    int status;
    std::string first_error_line;
  } cases[] = {
      {{}, kExitUsage, "oribi2-batch: no log given"},
      {{"--bogus", "{log}"}, kExitUsage, "oribi2-batch: unknown option '--bogus'"},
      {{"--bogus=1", "{log}"}, kExitUsage, "oribi2-batch: unknown option '--bogus'"},
      {{"-x", "{log}"}, kExitUsage, "oribi2-batch: unknown option '-x'"},
      {{"-hx"}, kExitUsage, "oribi2-batch: unknown option '-x'"},
      {{"--help", "--bogus"}, kExitUsage, "oribi2-batch: unknown option '--bogus'"},
      {{"--rep", "1", "{log}"}, kExitUsage, "oribi2-batch: unknown option '--rep'"},
      {{"--\x1b[2J", "{log}"}, kExitUsage, "oribi2-batch: unknown option '--\\x1b[2J'"},
      {{"--mag=yes", "{log}"}, kExitUsage, "oribi2-batch: option '--mag' takes no value"},
      {{"{log}", "--report"}, kExitUsage, "oribi2-batch: option '--report' needs a value"},
      {{"--report=", "{log}"}, kExitUsage,
       "oribi2-batch: --report needs a record number of 1 or more, not \"\""},
      {{"--report=2x", "{log}"}, kExitUsage,
       "oribi2-batch: --report needs a record number of 1 or more, not \"2x\""},
      {{"--decimal-separator", "-", "{log}"}, kExitUsage,
       "oribi2-batch: --decimal-separator cannot be a sign, not \"-\""},
      {{"--export=", "{log}"}, kExitUsage, "oribi2-batch: --export needs a file"},
      {{"--dedupe", "{log}"}, kExitUsage, "oribi2-batch: --dedupe needs --export"},
      {{"-"}, kExitUsage,
       "oribi2-batch: standard input ('-') has no folder for its table: give --no-tables"},
      {{"--no-tables", "-", "-"}, kExitUsage,
       "oribi2-batch: standard input ('-') can be read once only"},
      {{"--no-tables", "--mag", "{log}", "-"}, kExitUsage,
       "oribi2-batch: --mag writes beside the last log, and standard input ('-') has no folder"},
      {{"--no-tables", "--report=1", "-"}, kExitUsage,
       "oribi2-batch: --report writes beside the last log, and standard input ('-') has no "
       "folder"},
      {{"--receive"}, kExitUsage, "oribi2-batch: option '--receive' needs a value"},
      {{"--receive="}, kExitUsage,
       "oribi2-batch: a source is tcp:HOST:PORT, serial:DEVICE:BAUD or file:LOG"},
      {{"--receive=tcp:localhost"}, kExitUsage, "oribi2-batch: tcp: needs HOST:PORT"},
      {{"--receive", "serial:/dev/ttyS0:fast"}, kExitUsage,
       "oribi2-batch: serial: needs a baud rate"},
      {{"--receive=tcp:127.0.0.1:1"}, kExitUsage,
       "oribi2-batch: --capture-dir is needed: every byte from a TNC is captured"},
      {{"--receive=tcp:127.0.0.1:1", "--capture-dir="}, kExitUsage,
       "oribi2-batch: --capture-dir needs a folder"},
      {{"--receive=tcp:127.0.0.1:1", "--capture-dir", ".", "{log}"}, kExitUsage,
       "oribi2-batch: a live session reads no logs: "},
      {{"--receive=tcp:127.0.0.1:1", "--capture-dir=.", "--report=0"}, kExitUsage,
       "oribi2-batch: --report needs a record number of 1 or more, not \"0\""},
      {{"--receive=tcp:127.0.0.1:1", "--capture-dir=.", "--export=x", "--dedupe"}, kExitUsage,
       "oribi2-batch: --dedupe is for a batch of logs, not --receive"},
      {{"--capture-dir=.", "{log}"}, kExitUsage, "oribi2-batch: --capture-dir needs --receive"},
      {{"--receive=file:{log}", "--capture-dir=."}, kExitUsage,
       "oribi2-batch: --capture-dir has no use with a followed log (file:), which is not "
       "captured"},
      {{"--receive=tcp:127.0.0.1:1", "--capture-dir={log}"}, kExitFailed, "oribi2-batch: "},
      {{"-h"}, kExitOk, ""},
      {{"-V", "{log}"}, kExitOk, ""},
      {{"-hV"}, kExitOk, ""},
      {{"{log}", "--report=1"}, kExitOk, ""},
      {{"--report", "1", "--decimal-separator=,", "{log}"}, kExitOk, ""},
      {{"--export", "-", "--no-tables", "{log}"}, kExitOk, summary},
      {{"--", "--mag"}, kExitFailed, "oribi2-batch: --mag: cannot open: "},
      {{"--no-tables", ""}, kExitFailed, "oribi2-batch: \"\": cannot open: "},
      {{"--no-tables", "--", "-"}, kExitOk, ""},
  };
  // Each case runs on its own copy of the arguments so the placeholders can be filled in.
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    std::string shown;
    for (std::string& a : args) {
      // The placeholder may stand alone or inside an option's value; those in option values are
      // handled separately.
      if (a == "{log}") a = log;
      if (a == "--capture-dir={log}") a = "--capture-dir=" + log;  // a file, not a folder
      if (a == "--receive=file:{log}") a = "--receive=file:" + log;
      // The filled-in command line, shown in the trace of any failing check.
      shown.append(" ").append(a);
    }
    SCOPED_TRACE(shown);
    // An empty temporary file as standard input, so cases that read "-" see end of file at once
    // instead of the test runner's own input.
    std::FILE* no_input = std::tmpfile();
    ASSERT_NE(no_input, nullptr);
    out_.str("");
    err_.str("");
    // The extra argument supplies standard input; Run is not used because it has none.
    EXPECT_EQ(RunBatchTool(args, out_, err_, &clock_, no_input), c.status);
    std::fclose(no_input);
    const std::string err = err_.str();
    // Everything before the first newline; with no newline find gives npos and substr takes the
    // whole text.
    const std::string first = err.substr(0, err.find('\n'));
    if (c.first_error_line.empty()) {
      EXPECT_EQ(err, "");
    } else {
      // Starts-with check, so a case can leave out the end of a message.
      EXPECT_EQ(first.rfind(c.first_error_line, 0), 0u) << err;
    }
    if (c.status == kExitUsage) {
      // A usage error writes exactly two lines to standard error, the message and the hint, and
      // nothing to standard output.
      EXPECT_EQ(err, first + "\nTry 'oribi2-batch --help'.\n");
      EXPECT_EQ(out_.str(), "");
    }
  }
}

// "-" read from a pipe: the same records, in the same order, as the file gives.
TEST_F(BatchToolTest, StandardInputFromAPipeGivesTheFilesRecords) {
  // More than a pipe holds, so that reading and writing take turns.
  const std::string log = MakeLog("pass.kss", 2000, /*awkward=*/true);
  // The log's raw bytes, written to the pipe below exactly as the file holds them.
  const std::string bytes = testing::ReadFile(log);
  // The baseline: the same log read from its file, with the table on standard output.
  ASSERT_EQ(Run({"--no-tables", "--export=-", log}), kExitOk) << err_.str();
  const std::string from_file = out_.str();
  // With the table on standard output the summary went to standard error.
  const std::string file_summary = err_.str();

  testing::Pipe pipe;
  // Writing from this thread would block once the pipe is full, because the tool reads only after
  // RunBatchTool is called; a separate writer lets the two take turns.
  std::thread writer([&] { pipe.WriteAllAndClose(bytes); });
  out_.str("");
  err_.str("");
  const int status = RunBatchTool({"--no-tables", "--export", "-", "-"}, out_, err_, &clock_,
                                  pipe.ReadEnd());
  // The writer returns only once every byte has gone into the pipe, so this join waits on the tool
  // reading the log to its end.
  writer.join();
  EXPECT_EQ(status, kExitOk) << err_.str();
  // The log's field names "-", the rest of each line is the file's.
  std::string expected = from_file;
  // Replaces every ",pass.kss," (10 characters) with ",-,"; the next search starts at the
  // replacement, which cannot match again.
  for (std::size_t at = 0; (at = expected.find(",pass.kss,", at)) != std::string::npos;) {
    expected.replace(at, 10, ",-,");
  }
  EXPECT_EQ(out_.str(), expected);
  // The file's summary with the log's path cut off its front and "-" put in its place, so "<log>:
  // ..." becomes "-: ...".
  EXPECT_EQ(err_.str(), std::string("-").append(file_summary, log.size()));
  // --no-tables: no table is written beside the file read earlier either.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "pass.csv"));
}

// --version prints the name and version and exits 0 without decoding the log given with it.
TEST_F(BatchToolTest, VersionIsPrintedWithoutDecoding) {
  const std::string log = MakeLog("a.kss", 1);
  EXPECT_EQ(Run({"--version", log}), kExitOk);
  EXPECT_EQ(out_.str(), "oribi2-batch " + std::string(kProgramVersion) + "\n");
  EXPECT_EQ(err_.str(), "");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "a.csv"));
}

// A log named pass.csv would have its own name as its table: the tool refuses to write it, fails,
// and leaves the log's bytes as they were.
TEST_F(BatchToolTest, ALogNamedLikeItsTableIsNotOverwritten) {
  const std::string log = MakeLog("pass.csv", 2);
  const std::string before = testing::ReadFile(log);
  EXPECT_EQ(Run({log}), kExitFailed);
  EXPECT_EQ(testing::ReadFile(log), before);
  EXPECT_NE(err_.str().find(log + ": not written: it is a log of this batch"), std::string::npos)
      << err_.str();
}

// Each batch would put an output on a file that is a log of the same batch, by its name or
// through a link. Every log keeps its bytes, the refusal is reported and the status is 1.
struct LogClashCase {
  // Names the instantiated test and is all PrintTo shows of a case.
  std::string name;
  // Files made before the run: "beacons" (a pass), "text" (no frame at all), or "link:x" /
  // "symlink:x" for a second name of the file x (which need not exist).
  std::vector<std::pair<std::string, std::string>> files;
  std::vector<std::string> args;  // names in the folder are made full paths
  // Files whose refusal must be reported, each by its full path.
  std::vector<std::string> refused;
  bool batch_ends;  // a run without records was refused its table

  // Failure messages name the case rather than dump its bytes.
  friend void PrintTo(const LogClashCase& c, std::ostream* out) { *out << c.name; }
};

// Reuses the batch fixture, so MakeLog and Run work the same for each parameter.
class LogClashTest : public BatchToolTest, public ::testing::WithParamInterface<LogClashCase> {};

// Builds the case's files, runs the batch, and checks that it fails, that every file kept its
// bytes, that each refusal is reported, and that no temporary file is left.
TEST_P(LogClashTest, NoLogLosesAByte) {
  const LogClashCase& c = GetParam();
  std::map<std::string, std::string> before;
  // Files are made in the listed order, so a hard link's target has to be listed before the link;
  // a symbolic link's target may be missing.
  for (const auto& [name, kind] : c.files) {
    if (kind == "beacons") {
      MakeLog(name, 3);
    } else if (kind == "text") {
      testing::WriteFile(dir_ / name, std::string("time;value\r\n1;2\r\n"));
    } else if (kind.rfind("link:", 0) == 0) {
      // substr(5) drops "link:"; create_hard_link throws if the target is not there yet.
      std::filesystem::create_hard_link(dir_ / kind.substr(5), dir_ / name);
    } else {
      // substr(8) drops "symlink:"; every kind other than the three above is taken as a symbolic
      // link.
      std::filesystem::create_symlink(dir_ / kind.substr(8), dir_ / name);
    }
  }
  // Snapshot taken after every file is made, so it is what each name held just before the run.
  for (const auto& [name, kind] : c.files) before[name] = testing::ReadFile(dir_ / name);
  std::vector<std::string> args;
  for (const std::string& a : c.args) {
    // symlink_status does not follow a link, so a dangling link still counts as a file in the
    // folder; options such as "--mag" or "1" stay as they are.
    const bool in_folder = std::filesystem::exists(std::filesystem::symlink_status(dir_ / a));
    args.push_back(in_folder ? (dir_ / a).string() : a);
  }

  // Every case fails, whether or not the batch went on past the refusal.
  EXPECT_EQ(Run(args), kExitFailed);

  // Each name, link or not, keeps the bytes it had before the run.
  for (const auto& [name, bytes] : before) {
    EXPECT_EQ(testing::ReadFile(dir_ / name), bytes) << name;
  }
  for (const std::string& name : c.refused) {
    EXPECT_NE(err_.str().find((dir_ / name).string() + ": not written: it is a log of this batch"),
              std::string::npos)
        << err_.str();
  }
  // "batch ended" appears exactly when the case expects the batch to stop.
  EXPECT_EQ(err_.str().find("batch ended") != std::string::npos, c.batch_ends) << err_.str();
  // A refused or failed output leaves no file with the .tmp extension in the folder.
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    EXPECT_NE(entry.path().extension(), ".tmp") << "left behind: " << entry.path();
  }
}

// In LogWithoutRecordsRefusedItsTable, a.csv holds no frames and is its own table, so its run
// yields no records and the batch ends; in HardLinkOfALog, b.csv is a second name of a.kss, so the
// refusal must go by file identity, not by name. The last lambda names each instance after its
// case.
INSTANTIATE_TEST_SUITE_P(
    Batches, LogClashTest,
    ::testing::Values(
        LogClashCase{"TableOverALaterLog",
                     {{"a.kss", "beacons"}, {"a.csv", "beacons"}},
                     {"a.kss", "a.csv"},
                     {"a.csv"},
                     false},
        LogClashCase{"TableOverAnEarlierLog",
                     {{"a.kss", "beacons"}, {"a.csv", "beacons"}},
                     {"a.csv", "a.kss"},
                     {"a.csv"},
                     false},
        LogClashCase{"LogWithoutRecordsRefusedItsTable",
                     {{"a.kss", "beacons"}, {"a.csv", "text"}, {"z.kss", "beacons"}},
                     {"a.kss", "a.csv", "z.kss"},
                     {"a.csv"},
                     true},
        LogClashCase{"MagTableOverALog",
                     {{"p_mag.csv", "beacons"}, {"p.kss", "beacons"}},
                     {"--mag", "p_mag.csv", "p.kss"},
                     {"p_mag.csv"},
                     false},
        LogClashCase{"ReportOverALog",
                     {{"p.tlm", "beacons"}, {"p.kss", "beacons"}},
                     {"--report", "1", "p.tlm", "p.kss"},
                     {"p.tlm"},
                     false},
        LogClashCase{"HardLinkOfALog",
                     {{"a.kss", "beacons"}, {"b.kss", "beacons"}, {"b.csv", "link:a.kss"}},
                     {"a.kss", "b.kss"},
                     {"b.csv"},
                     false}),
    [](const auto& info) { return info.param.name; });

// Symbolic links: Windows makes them only with a privilege, and Wine, where the Windows build
// is tested, not at all; the hard link above tests the Windows file identity.
#ifndef _WIN32
INSTANTIATE_TEST_SUITE_P(
    Links, LogClashTest,
    ::testing::Values(
        LogClashCase{"SymbolicLinkToALog",
                     {{"a.kss", "beacons"}, {"b.kss", "beacons"}, {"b.csv", "symlink:a.kss"}},
                     {"b.kss", "a.kss"},
                     {"b.csv"},
                     false},
        // A log that is a link to a file not there yet: the table that would become its file.
        LogClashCase{"DanglingLinkToATable",
                     {{"a.kss", "beacons"}, {"b.kss", "symlink:a.csv"}},
                     {"a.kss", "b.kss"},
                     {"a.csv"},
                     true},
        LogClashCase{"DanglingLinkThroughALink",
                     {{"a.kss", "beacons"}, {"b.kss", "symlink:c.kss"}, {"c.kss", "symlink:a.csv"}},
                     {"a.kss", "b.kss"},
                     {"a.csv"},
                     true}),
    [](const auto& info) { return info.param.name; });
#endif

// A folder put where each output would go makes that output fail and the status 1; once every
// folder is gone the same command succeeds.
TEST_F(BatchToolTest, AnOutputNotWrittenMakesTheStatusOne) {
  const std::string log = MakeLog("p.kss", 3);
  // Each output is blocked in turn, the other two left free.
  for (const std::string folder : {"p.csv", "p_mag.csv", "p.tlm"}) {
    SCOPED_TRACE(folder);
    // Clears the previous round's outputs so only this round's folder is in the way; removing a
    // missing file is not an error.
    for (const char* output : {"p.csv", "p_mag.csv", "p.tlm"})
      std::filesystem::remove(dir_ / output);
    std::filesystem::create_directory(dir_ / folder);
    EXPECT_EQ(Run({"--mag", "--report", "1", log}), kExitFailed);
    EXPECT_NE(err_.str().find((dir_ / folder).string() + ": not written: "), std::string::npos)
        << err_.str();
    std::filesystem::remove(dir_ / folder);
  }
  // The same command with nothing in the way returns kExitOk, so the failures above came from the
  // folders alone.
  EXPECT_EQ(Run({"--mag", "--report", "1", log}), kExitOk) << err_.str();
}

// A write that fails on the summary, the help text or a failure message is itself a failure, even
// when every log decodes.
TEST_F(BatchToolTest, OutputThatCannotBeWrittenMakesTheStatusOne) {
  const std::string log = MakeLog("p.kss", 3);
  std::ostringstream good;
  // With no stream buffer every output operation sets badbit.
  std::ostream failing(nullptr);  // every write fails
  const struct {
    std::string name;
    std::vector<std::string> args;
    std::ostream& out;
    std::ostream& err;
  } cases[] = {
      {"Summary", {log}, failing, good},
      {"Help", {"--help"}, failing, good},
      {"Failures", {(dir_ / "missing.kss").string()}, good, failing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts the stream back into its bad state before each case, so every case starts from a
    // failing stream whatever the previous one left.
    failing.clear(std::ios::badbit);
    // "Help" would otherwise exit with kExitOk; it fails only because its text could not be
    // written.
    EXPECT_EQ(RunBatchTool(c.args, c.out, c.err, &clock_), kExitFailed);
  }
}

// Refused separators are usage errors that name the problem and write no table; a few accepted
// ones each appear in the table.
TEST_F(BatchToolTest, SeparatorRefusals) {
  const std::string log = MakeLog("a.kss", 1);
  const struct {
    std::string value;
    std::string problem;
  } cases[] = {
      {";", "cannot be ';'"},
      {"7", "cannot be a digit"},
      {"-", "cannot be a sign"},
      {"+", "cannot be a sign"},
      {" ", "cannot be white space"},
      {"\t", "needs a printable character"},
      {"\n", "needs a printable character"},
      {"\r", "needs a printable character"},
      {"\x7f", "needs a printable character"},
      {"", "needs one character of one byte"},
      {",,", "needs one character of one byte"},
      {"\xD9\xAB", "needs one character of one byte"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(Run({"--decimal-separator", c.value, log}), kExitUsage);
    EXPECT_NE(err_.str().find("--decimal-separator " + c.problem), std::string::npos) << err_.str();
    // No raw carriage return in the message: control bytes in a refused value are escaped.
    EXPECT_EQ(err_.str().find('\r'), std::string::npos) << "control bytes are escaped";
    EXPECT_FALSE(std::filesystem::exists(dir_ / "a.csv"));
  }
  // Each accepted separator decodes the log with kExitOk.
  for (const std::string ok : {",", ".", "'", "_"}) {
    EXPECT_EQ(Run({"--decimal-separator", ok, log}), kExitOk) << ok;
    // The second character of the first data line is the separator, so that line's first field
    // starts with one digit and the decimal separator.
    EXPECT_EQ(ReadCrLfLines(dir_ / "a.csv")[1].substr(1, 1), ok);
  }
}

}  // namespace
}  // namespace oribi2

namespace oribi2 {
namespace {

// Splits the analysis table into lines (LF) and fields (none of these is quoted).
std::vector<std::vector<std::string>> CsvRows(const std::filesystem::path& path) {
  // Reads the whole file, then splits lines at LF only.
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(testing::ReadFile(path));
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    // Fields between commas, then the text after the last comma; a line without a comma is one
    // field, and an empty line one empty field.
    for (std::size_t comma; (comma = line.find(',', start)) != std::string::npos;
         start = comma + 1) {
      fields.push_back(line.substr(start, comma - start));
    }
    fields.push_back(line.substr(start));
    rows.push_back(std::move(fields));
  }
  return rows;
}

// Adds two logs of one pass to the batch fixture.
class AnalysisExportTest : public BatchToolTest {
 protected:
  // The same pass as heard by two stations: the second log lacks some of the beacons and
  // holds other stations' frames between them.
  void MakePassOfTwoStations() {
    // The first station hears all 20 beacons, with reception stamps.
    loggen::PassOptions options;
    options.beacons = 20;
    options.timestamps = true;
    testing::WriteFile(dir_ / "north.kss", loggen::GeneratePass(options));
    // The second station also hears other stations and misses every fourth beacon, leaving 15 of
    // the 20.
    options.other_stations = true;
    options.drop_every = 4;
    testing::WriteFile(dir_ / "south.kss", loggen::GeneratePass(options));
  }
};

// Without --dedupe the export holds every station's records; with it each beacon appears once,
// from the first log that has it, in time order.
TEST_F(AnalysisExportTest, TwoStationsOfOnePassGiveEveryBeaconOnceAfterDedupe) {
  MakePassOfTwoStations();
  const std::string north = (dir_ / "north.kss").string();
  const std::string south = (dir_ / "south.kss").string();
  const std::string all = (dir_ / "all.csv").string();

  // The export holds 1 header line, 20 records from north and 15 from south.
  ASSERT_EQ(Run({"--export", all, north, south}), kExitOk) << err_.str();
  auto rows = CsvRows(all);
  ASSERT_EQ(rows.size(), 1u + 20 + 15);
  EXPECT_EQ(rows[0][0], "utc_time");
  // The first reception stamp, a little after the pass's start at 10:21:00.
  EXPECT_EQ(rows[1][0].rfind("2024-03-15T10:21:00.", 0), 0u) << rows[1][0];
  EXPECT_EQ(rows[1][1], "received");
  // Row 21 is south's first, since rows 1 to 20 are north's.
  EXPECT_EQ(rows[21][2], "south.kss");
  // The second station's first beacon is the first station's second.
  EXPECT_EQ(rows[21][4], "2");
  // Log and offset lead back to the frame: right after its opening FEND, the KISS data command
  // and the AX.25 destination.
  for (std::size_t i = 1; i < rows.size(); ++i) {
    // The log field is a bare file name, read here from the test folder.
    const std::string bytes = testing::ReadFile(dir_ / rows[i][2]);
    const std::size_t offset = std::stoul(rows[i][3]);
    // Keeps offset - 1 and offset + 1 inside the file before they are read.
    ASSERT_LT(offset + 2, bytes.size());
    EXPECT_EQ(static_cast<unsigned char>(bytes[offset - 1]), 0xC0) << i;
    EXPECT_EQ(bytes[offset], '\0') << i;
    // AX.25 address characters are shifted left one bit, so the destination's first character 'C'
    // appears as 'C' << 1.
    EXPECT_EQ(static_cast<unsigned char>(bytes[offset + 1]), 'C' << 1) << i;
  }
  // --export does not replace the per-log tables.
  EXPECT_TRUE(std::filesystem::exists(dir_ / "south.csv"));

  // The same two logs with --dedupe: the 15 beacons south shares with north are dropped, leaving
  // 20 rows.
  ASSERT_EQ(Run({"--export", all, "--dedupe", north, south}), kExitOk) << err_.str();
  rows = CsvRows(all);
  ASSERT_EQ(rows.size(), 1u + 20);
  for (std::size_t i = 1; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i][2], "north.kss");
    EXPECT_EQ(rows[i][4], "");
    if (i > 1) {
      // Timestamps of one fixed format compare as strings in time order, so strict less means no
      // two rows share a time.
      EXPECT_LT(rows[i - 1][0], rows[i][0]) << "in order";
    }
  }
}

// --no-tables drops only the per-log tables: the magnetometer table, the report and the export are
// written as before.
TEST_F(AnalysisExportTest, NoTablesStillWritesTheOtherOutputs) {
  const std::string first = MakeLog("a.kss", 3);
  const std::string second = MakeLog("b.kss", 2);
  const std::string all = (dir_ / "all.csv").string();
  ASSERT_EQ(Run({"--no-tables", "--mag", "--report", "1", "--export", all, first, second}),
            kExitOk)
      << err_.str();
  EXPECT_FALSE(std::filesystem::exists(dir_ / "a.csv"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "b.csv"));
  EXPECT_EQ(ReadCrLfLines(dir_ / "b_mag.csv").size(), 6u);
  EXPECT_EQ(ReadCrLfLines(dir_ / "b.tlm").size(), 17u);
  // Header plus the batch's 3 + 2 records.
  EXPECT_EQ(CsvRows(all).size(), 6u);
}

// Naming a log of the batch as the export fails the run and leaves that log's bytes as they were.
TEST_F(AnalysisExportTest, TheExportIsNeverWrittenOverALog) {
  const std::string log = MakeLog("a.kss", 3);
  const std::string before = testing::ReadFile(log);
  EXPECT_EQ(Run({"--export", log, log}), kExitFailed);
  EXPECT_NE(err_.str().find("it is a log of this batch"), std::string::npos) << err_.str();
  EXPECT_EQ(testing::ReadFile(log), before);
}

// Whatever bytes a log's name holds, each summary and failure takes one line of printable
// UTF-8, and the analysis table is UTF-8.
TEST_F(BatchToolTest, NamesKeepToOneLineOfUtf8) {
  // printed is the name as the tool shows it: bytes that are not valid UTF-8, or that make a
  // control or line break, are escaped one by one as lowercase \x, and a valid printable name is
  // shown as it is.
  const struct {
    std::string name;
    std::string printed;
  } cases[] = {
  // Windows names are UTF-16 without the C0 controls: the C1 controls and the separators are
  // what can be in them; a name printed on the console is the next test's part.
#ifndef _WIN32
      {"pass\n2\x1b.kss", "pass\\n2\\x1b.kss"},
      {"gone\r.kss", "gone\\r.kss"},
      {"lone\x9B" "2J.kss", "lone\\x9b2J.kss"},
      {"M\xFCnchen.kss", "M\\xfcnchen.kss"},
#endif
      {"nel\xC2\x85.kss", "nel\\xc2\\x85.kss"},
      {"csi\xC2\x9B" "2J.kss", "csi\\xc2\\x9b2J.kss"},
      {"line\xE2\x80\xA8sep.kss", "line\\xe2\\x80\\xa8sep.kss"},
      {"M\xC3\xBCnchen.kss", "M\xC3\xBCnchen.kss"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.printed);
    // A log of 2 beacons under the case's name, whose summary must show the escaped form.
    const std::string log = MakeLog(c.name, 2);
    // The same name with an x in front, never created, so its run fails and the failure message
    // must show the name escaped too.
    const std::string missing = Utf8(dir_.path() / Path("x" + c.name));
    const std::string all = Utf8(dir_ / "all.csv");
    // Fails because of the missing log, after the first one was decoded.
    EXPECT_EQ(Run({"--export", all, log, missing}), kExitFailed);
    // What a reader splitting at every kind of line end sees.
    for (const std::string& text : {out_.str(), err_.str()}) {
      for (const std::string_view breaker :
           {"\r", "\x0b", "\x0c", "\x1c", "\x1d", "\x1e", "\xC2\x85", "\xE2\x80\xA8"}) {
        EXPECT_EQ(text.find(breaker), std::string::npos) << text;
      }
      // EscapeInvalidUtf8 changes only bytes that are not valid UTF-8, so unchanged text is valid
      // UTF-8.
      EXPECT_EQ(EscapeInvalidUtf8(text), text);
    }
    const std::string out = out_.str();
    // The name adds no line break, so standard output holds exactly its two newlines.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << out;
    // Output begins with the full path in its printed, escaped form and the count.
    EXPECT_EQ(out_.str().rfind(Utf8(dir_.path() / Path(c.printed)) + ": 2 records appended", 0),
              0u)
        << out_.str();
    EXPECT_NE(err_.str().find("x" + c.printed + ": cannot open: "), std::string::npos)
        << err_.str();
    // Removed so each case starts from a folder without the previous case's log.
    std::filesystem::remove(Path(log));
  }
  // The analysis table names a log in UTF-8, its other bytes escaped as they are printed.
#ifdef _WIN32
  const std::string log = MakeLog("M\xC3\xBCnchen, Nord.kss", 1);
  // The field is quoted because the name holds a comma; Windows names are UTF-8 here and appear
  // unchanged.
  const std::string expected = ",\"M\xC3\xBCnchen, Nord.kss\",";
#else
  const std::string log = MakeLog("M\xFCnchen, Nord.kss", 1);
  // The name's lone byte that is not UTF-8 is escaped as it is when printed, inside the same
  // quotes.
  const std::string expected = ",\"M\\xfcnchen, Nord.kss\",";
#endif
  const std::string all = Utf8(dir_ / "all.csv");
  ASSERT_EQ(Run({"--export", all, log}), kExitOk) << err_.str();
  const std::string table = testing::ReadFile(all);
  EXPECT_NE(table.find(expected), std::string::npos) << table;
  // The whole table is valid UTF-8.
  EXPECT_EQ(EscapeInvalidUtf8(table), table);
}

// --help lists the analysis-export options with their value names.
TEST_F(AnalysisExportTest, HelpDocumentsTheOptions) {
  ASSERT_EQ(Run({"--help"}), kExitOk);
  for (const char* option : {"--export=FILE", "--dedupe", "--no-tables"}) {
    EXPECT_NE(out_.str().find(option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace oribi2

namespace oribi2 {
namespace {

// Every test here starts with a limits file and two beacon logs of known raw values, so each
// excursion can be traced from raw value to summary line.
class LimitsOptionTest : public BatchToolTest {
 protected:
  LimitsOptionTest() {
    // The battery has four limits; the X array only a red high one.
    testing::WriteFile(dir_ / "limits.toml",
                       std::string("[battery_voltage]\nred_low = 3.0\nyellow_low = 3.5\n"
                                   "yellow_high = 4.1\nred_high = 4.5\n"
                                   "[array_x_voltage]\nred_high = 10\n"));
    // Battery voltage 9.779749 - raw * 0.010101: raw 600 is 3.72 V (nominal), 650 is 3.21
    // (yellow low), 700 is 2.71 (red low), 450 is 5.23 (red high). The X array's raw 900 is
    // 2.62 V, 100 is 31.3 (red high).
    testing::WriteBeaconLog(
        dir_ / "first.kss", 5,
        [](std::int64_t i) -> std::uint16_t {
          // Records are numbered from 1, so i - 1 indexes the array: records 2 (yellow), 3 and 5
          // (red) are outside the battery limits.
          return std::array{600, 650, 700, 600, 450}[i - 1];
        },
        [](std::int64_t i) -> std::uint16_t { return i == 4 ? 100 : 900; });
    // Battery yellow at its record 2, nominal otherwise; the X array stays nominal throughout.
    testing::WriteBeaconLog(
        dir_ / "second.kss", 3, [](std::int64_t i) -> std::uint16_t { return i == 2 ? 650 : 600; },
        [](std::int64_t) -> std::uint16_t { return 900; });
  }

  // Full path of a log in the test folder.
  std::string Log(const char* name) const { return (dir_ / name).string(); }
  std::string LimitsFile() const { return (dir_ / "limits.toml").string(); }
};

// Each log's summary is followed by one line per channel that left its limits in that log; the
// export gains an out_of_limits column naming red channels only.
TEST_F(LimitsOptionTest, ListsEachLogsExcursionsAndNamesTheRedChannelsInTheTable) {
  const std::string all = (dir_ / "all.csv").string();
  ASSERT_EQ(Run({"--limits", LimitsFile(), "--export", all, Log("first.kss"), Log("second.kss")}),
            kExitOk)
      << err_.str();
  std::vector<std::string> lines;
  std::istringstream out(out_.str());
  for (std::string line; std::getline(out, line);) lines.push_back(line);
  // 5 lines: first's summary and two channel lines, then second's summary and one battery line;
  // second's X array stays nominal, so it gets none.
  ASSERT_EQ(lines.size(), 5u) << out_.str();
  EXPECT_EQ(lines[0].rfind(Log("first.kss") + ": 5 records appended", 0), 0u) << lines[0];
  // The first record outside the limits counts in the batch, as --report and the window do.
  EXPECT_EQ(lines[1],
            "  battery_voltage: 1 yellow, 2 red, first record 2 at 2014-03-05T10:15:30.000Z");
  EXPECT_EQ(lines[2],
            "  array_x_voltage: 0 yellow, 1 red, first record 4 at 2014-03-05T10:15:30.000Z");
  EXPECT_EQ(lines[3].rfind(Log("second.kss") + ": 3 records appended", 0), 0u) << lines[3];
  // Batch record 7 is second's record 2, counted on from first's 5 records.
  EXPECT_EQ(lines[4],
            "  battery_voltage: 1 yellow, 0 red, first record 7 at 2014-03-05T10:15:30.000Z");
  EXPECT_EQ(err_.str(), "");

  const auto rows = CsvRows(all);
  // Header plus 5 + 3 records.
  ASSERT_EQ(rows.size(), 9u);
  EXPECT_EQ(rows[0].back(), "out_of_limits");
  // Only red records name a channel: record 2's yellow leaves the field empty, records 3 and 5 are
  // red battery, record 4 red X array, and records 6 to 8 none.
  const std::vector<std::string> expected = {
      "", "", "battery_voltage", "array_x_voltage", "battery_voltage", "", "", ""};
  for (std::size_t r = 1; r < rows.size(); ++r) {
    // Every row has the header's number of fields, empty last field included.
    ASSERT_EQ(rows[r].size(), rows[0].size()) << r;
    EXPECT_EQ(rows[r].back(), expected[r - 1]) << r;
  }
}

// One record red in both channels names both in one field, space-separated; without --limits there
// is no out_of_limits column and no channel lines.
TEST_F(LimitsOptionTest, RedInTwoChannelsOfOneRecordIsOneFieldAndWithoutLimitsNoColumn) {
  testing::WriteBeaconLog(
      dir_ / "both.kss", 1, [](std::int64_t) -> std::uint16_t { return 700; },
      [](std::int64_t) -> std::uint16_t { return 100; });
  const std::string all = (dir_ / "all.csv").string();
  ASSERT_EQ(Run({"--limits", LimitsFile(), "--export", all, Log("both.kss")}), kExitOk);
  EXPECT_EQ(CsvRows(all)[1].back(), "battery_voltage array_x_voltage");
  ASSERT_EQ(Run({"--export", all, Log("both.kss")}), kExitOk);
  // The last column is then "heading [deg]".
  EXPECT_EQ(CsvRows(all)[0].back(), "heading [deg]");
  EXPECT_EQ(out_.str().find("  battery_voltage"), std::string::npos) << out_.str();
}

// Values outside the limits do not change the status on their own.
TEST_F(LimitsOptionTest, ValuesOutsideLimitsLeaveTheStatusAlone) {
  EXPECT_EQ(Run({"--limits", LimitsFile(), Log("first.kss")}), kExitOk) << err_.str();
  // A failed run is still a failed run, and its records are still judged.
  EXPECT_EQ(Run({"--limits", LimitsFile(), Log("first.kss"), Log("missing.kss")}), kExitFailed);
  // first.kss's excursions are still listed before the failing log.
  EXPECT_NE(out_.str().find("  battery_voltage: 1 yellow, 2 red"), std::string::npos);
}

TEST_F(LimitsOptionTest, ABadLimitsFileIsAUsageErrorBeforeAnythingIsDecoded) {
  // red_low above yellow_low breaks the order the limits must keep.
  testing::WriteFile(dir_ / "bad.toml",
                     std::string("[battery_voltage]\nred_low = 5\nyellow_low = 4\n"));
  const std::string bad = (dir_ / "bad.toml").string();
  EXPECT_EQ(Run({"--limits", bad, Log("first.kss")}), kExitUsage);
  // The whole of standard error: the file, line and column of the fault and the rule it breaks,
  // with no hint line after it.
  EXPECT_EQ(err_.str(), "oribi2-batch: " + bad +
                            ":3:14: battery_voltage: red_low 5 must be at most yellow_low 4 (the "
                            "limits must keep red_low <= yellow_low < yellow_high <= red_high)\n");
  EXPECT_EQ(out_.str(), "");
  // The limits are read before any log is decoded, so no table appears.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "first.csv"));
  EXPECT_EQ(Run({"--limits", (dir_ / "none.toml").string(), Log("first.kss")}), kExitUsage);
  EXPECT_NE(err_.str().find("none.toml: cannot read the limits: no such file"), std::string::npos);
  // Nesting that would overflow the parser's stack is refused before it is parsed.
  std::string deep = "[battery_voltage]\nred_low = 1\n";
  for (int i = 0; i < 40000; ++i) deep += "a.";
  testing::WriteFile(dir_ / "deep.toml", deep + "a = 1\n");
  EXPECT_EQ(Run({"--limits", (dir_ / "deep.toml").string(), Log("first.kss")}), kExitUsage);
  EXPECT_EQ(err_.str(), "oribi2-batch: " + (dir_ / "deep.toml").string() +
                            ":3:126: not a limits file: nested deeper than 64 levels (a "
                            "channel's table and its limits are 2)\n");
  // --limits at the end with no value is a usage error naming the option.
  EXPECT_EQ(Run({Log("first.kss"), "--limits"}), kExitUsage);
  EXPECT_NE(err_.str().find("--limits"), std::string::npos) << err_.str();
  // --limits is refused with --receive.
  EXPECT_EQ(Run({"--receive=tcp:localhost:8001", "--limits=" + LimitsFile()}), kExitUsage);
  EXPECT_NE(err_.str().find("--limits is for a batch of logs, not --receive"), std::string::npos)
      << err_.str();
  // The option's value after '=' too.
  EXPECT_EQ(Run({"--limits=" + LimitsFile(), Log("first.kss")}), kExitOk) << err_.str();
  EXPECT_NE(out_.str().find("  battery_voltage: 1 yellow, 2 red"), std::string::npos);
}

// A reception stamp is used, not rejected: the summary counts the stamps apart, and a log without
// them keeps its summary as it has always been.
TEST_F(BatchToolTest, TheSummaryCountsStampsApartFromRejectedFrames) {
  using testing::Beacon;
  using testing::StampFrame;
  using testing::StationFrame;
  // The first stamp's value; the second stamp is 10'000 more.
  constexpr std::uint64_t kMillis = 1'710'498'060'000;
  // Stamp frames count as frames read but not as rejected. A log with no stamps lists a "command
  // 9" count and no stamp count; one with stamps lists "N stamps" instead. In mixed.kss, 4 frames
  // read = 1 record + 1 rejected + 2 stamps.
  const struct {
    const char* name;
    std::vector<testing::Bytes> frames;
    std::string counts;
  } cases[] = {
      {"plain.kss",
       {Beacon(1), StationFrame(), Beacon(2)},
       "2 records appended, 3 frames read, 1 rejected (other source 1, command 9 0, cut off 0, "
       "too short 0, malformed 0), stamp out of range 0"},
      {"stamped.kss",
       {StampFrame(kMillis), Beacon(1), StampFrame(kMillis + 10'000), Beacon(2)},
       "2 records appended, 4 frames read, 0 rejected (other source 0, cut off 0, too short 0, "
       "malformed 0), 2 stamps, stamp out of range 0"},
      {"mixed.kss",
       {StampFrame(kMillis), Beacon(1), StampFrame(kMillis + 10'000), StationFrame()},
       "1 records appended, 4 frames read, 1 rejected (other source 1, cut off 0, too short 0, "
       "malformed 0), 2 stamps, stamp out of range 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The frames are written as a KISS log under the case's name.
    testing::WriteFile(dir_.path() / c.name, testing::KissLog(c.frames));
    const std::string log = Utf8(dir_.path() / c.name);
    // --no-tables so only the summary line is written.
    ASSERT_EQ(Run({"--no-tables", log}), kExitOk) << err_.str();
    // The exact summary, on one line.
    EXPECT_EQ(out_.str(), log + ": " + c.counts + "\n");
  }
}

}  // namespace
}  // namespace oribi2
