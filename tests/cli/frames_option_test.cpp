// SPDX-License-Identifier: GPL-3.0-or-later
// The batch tool's frame listing (--frames) and JSON Lines (--format=jsonl).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

#include "cli/batch_tool.h"
#include "loggen/log_generator.h"
#include "support/frames.h"
#include "support/json_line.h"
#include "support/test_support.h"

namespace oribi2 {
namespace {

namespace fs = std::filesystem;
using testing::ParseJsonObjectLine;

// Splits on newlines with getline, so a final newline adds no empty line and an empty text gives
// none.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Fields of a CSV line whose fields hold no quotes.
std::vector<std::string> Fields(const std::string& line) {
  // Every comma ends a field, so n commas give n + 1 fields, empty ones included: "a,,b" gives a,
  // an empty field and b. That keeps eight fields on rows whose record and source are empty.
  std::vector<std::string> fields;
  std::string field;
  for (const char c : line) {
    if (c == ',') {
      fields.push_back(field);
      field.clear();
    } else {
      field.push_back(c);
    }
  }
  fields.push_back(field);
  return fields;
}

// The counts of a summary line, by the listing's verdicts; stamps and other command-9 frames
// are the summary's stamps (or "command 9").
std::map<std::string, std::int64_t> SummaryCounts(const std::string& summary) {
  // The groups are 1 records, 2 frames read, 3 other source, 4 the optional command 9 count, 5 cut
  // off, 6 too short, 7 malformed and 8 the optional stamps. The rejected total is matched but not
  // kept. regex_search finds the line anywhere in the text, so messages around it do no harm.
  static const std::regex kLine(
      R"((\d+) records appended, (\d+) frames read, \d+ rejected \(other source (\d+), )"
      R"((?:command 9 (\d+), )?cut off (\d+), too short (\d+), malformed (\d+)\), )"
      R"((?:(\d+) stamps, )?)");
  std::smatch m;
  EXPECT_TRUE(std::regex_search(summary, m, kLine)) << summary;
  // With no match the failure is already recorded above, and an empty map leaves later lookups at
  // zero.
  if (m.empty()) return {};
  // An optional group that did not match counts as 0.
  auto n = [&](int i) { return m[i].matched ? std::stoll(m[i].str()) : 0; };
  // Stamps join the command 9 rejections, just as the listing's stamp and command verdicts are
  // merged below: "command 9 3" and "2 stamps" give 5.
  return {{"record", n(1)},   {"frames", n(2)},    {"other-source", n(3)},
          {"command 9", n(4) + n(8)}, {"cut-off", n(5)}, {"too-short", n(6)},
          {"malformed", n(7)}};
}

// Each test has its own temporary folder and a fixed clock. The tool runs in-process on string
// streams, not as a child.
class FramesOptionTest : public ::testing::Test {
 protected:
  // A pass with other stations' frames, stamps and awkward frames, so the listing has every kind
  // of verdict to show. The path returned is the name the listing gives the log.
  std::string MakeLog(const std::string& name, int beacons) {
    loggen::PassOptions options;
    options.beacons = beacons;
    options.other_stations = true;
    options.timestamps = true;
    options.awkward = true;
    testing::WriteFile(dir_ / name, loggen::GeneratePass(options));
    return (dir_ / name).string();
  }

  // Both streams are emptied first, so after each call they hold only that run's output. When in
  // is given, it is the tool's standard input.
  int Run(std::vector<std::string> args, std::FILE* in = nullptr) {
    out_.str("");
    err_.str("");
    return RunBatchTool(args, out_, err_, &clock_, in);
  }

  testing::TempDir dir_;
  testing::FixedTimeSource clock_;
  std::ostringstream out_;
  std::ostringstream err_;
};

// Checks each row against the header's eight columns: the frame column counts rows from 1, the
// record column numbers only record rows from 1 up, and the hex is upper case.
TEST_F(FramesOptionTest, ListsEveryFrameWithTheVerdictsTheSummaryCounts) {
  const std::string log = MakeLog("pass.kss", 40);
  ASSERT_EQ(Run({"--frames", log}), kExitOk) << err_.str();
  const auto lines = Lines(out_.str());
  // More than 80 rows from 40 beacons, so frames other than the beacons must be listed too.
  ASSERT_GT(lines.size(), 80u);
  EXPECT_EQ(lines[0], "log,frame,offset,length,verdict,record,source,hex");
  std::map<std::string, std::int64_t> listed;
  std::int64_t records = 0;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const auto f = Fields(lines[i]);
    ASSERT_EQ(f.size(), 8u) << lines[i];
    EXPECT_EQ(f[0], log);
    EXPECT_EQ(f[1], std::to_string(i));
    const std::string verdict = f[4];
    // Stamp and command rows are counted under "command 9" to match the key SummaryCounts uses.
    ++listed[verdict == "stamp" || verdict == "command" ? "command 9" : verdict];
    EXPECT_EQ(f[5], verdict == "record" ? std::to_string(++records) : "");
    // The bytes kept: the whole frame up to 512.
    EXPECT_EQ(f[7].size(), 2 * std::min<std::size_t>(std::stoul(f[3]), 512)) << lines[i];
    EXPECT_EQ(f[7].find_first_not_of("0123456789ABCDEF"), std::string::npos);
  }
  // The summary goes to standard error, standard output holds the listing alone.
  auto counts = SummaryCounts(err_.str());
  // Every row but the header is a frame read. "frames" is then dropped so the loop compares
  // verdict counts only.
  EXPECT_EQ(counts["frames"], static_cast<std::int64_t>(lines.size() - 1));
  counts.erase("frames");
  // The operator[] on listed gives 0 for a verdict never listed, which matches a zero in the
  // summary.
  for (const auto& [verdict, n] : counts) EXPECT_EQ(listed[verdict], n) << verdict;
  // Each awkward kind and plain records must occur at least once, or the comparison above proves
  // little for them.
  for (const char* awkward : {"cut-off", "malformed", "too-short", "other-source", "record"}) {
    EXPECT_GT(listed[awkward], 0) << awkward;
  }
  // No table: the listing is all the tool writes.
  EXPECT_FALSE(fs::exists(dir_ / "pass.csv"));
}

// The CSV run comes first and its rows are kept, then the JSON run refills out_. Each object must
// carry the same values as the CSV row it stands for, with an empty field becoming null.
TEST_F(FramesOptionTest, JsonLinesListTheSameFramesOneObjectALine) {
  const std::string log = MakeLog("pass.kss", 20);
  ASSERT_EQ(Run({"--frames", log}), kExitOk) << err_.str();
  const auto csv = Lines(out_.str());
  ASSERT_EQ(Run({"--format=jsonl", "--frames", log}), kExitOk) << err_.str();
  const std::string text = out_.str();
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  const auto lines = Lines(text);
  // JSON Lines has no header line, hence one line fewer.
  ASSERT_EQ(lines.size(), csv.size() - 1);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto object = ParseJsonObjectLine(lines[i]);
    ASSERT_TRUE(object) << lines[i];
    const auto f = Fields(csv[i + 1]);
    EXPECT_EQ(object->at("log").text, f[0]);
    EXPECT_EQ(object->at("frame").text, f[1]);
    EXPECT_EQ(object->at("offset").text, f[2]);
    EXPECT_EQ(object->at("length").text, f[3]);
    EXPECT_EQ(object->at("verdict").text, f[4]);
    EXPECT_EQ(object->at("record").text, f[5].empty() ? "null" : f[5]);
    EXPECT_EQ(object->at("source").text, f[6].empty() ? "null" : f[6]);
    EXPECT_EQ(object->at("hex").text, f[7]);
  }
}

// The expected text is the file run's listing with the path at the start of each row replaced by
// "-". The header does not start with the path and a comma, so it stays as it was.
TEST_F(FramesOptionTest, StandardInputIsListedWithoutNoTables) {
  const std::string log = MakeLog("pass.kss", 10);
  ASSERT_EQ(Run({"--frames", log}), kExitOk) << err_.str();
  // The same lines, the log named "-".
  std::string expected;
  for (const std::string& line : Lines(out_.str())) {
    const bool named = line.rfind(log + ",", 0) == 0;
    if (named) expected.push_back('-');
    // append(line, pos) copies from pos to the end, so the comma after the name is kept: a row
    // starting with the path and ",1," ends up starting with "-,1,".
    expected.append(line, named ? log.size() : 0);
    expected.push_back('\n');
  }
  testing::Pipe pipe;
  // The log is written from another thread, since a write larger than the pipe's buffer blocks
  // until Run reads it. The join comes before the checks.
  std::thread writer([&] { pipe.WriteAllAndClose(testing::ReadFile(log)); });
  const int status = Run({"--frames", "-"}, pipe.ReadEnd());
  writer.join();
  EXPECT_EQ(status, kExitOk) << err_.str();
  EXPECT_EQ(out_.str(), expected);
}

// Each bad combination must end with the usage status, with exactly the message and the help hint
// on standard error and nothing on standard output. The --receive case shows that --frames refuses
// --mag even when no log is named.
TEST_F(FramesOptionTest, UsageErrors) {
  const std::string log = MakeLog("a.kss", 1);
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--frames", "--export=x.csv", log}, "--frames lists frames only: it takes no --export"},
      {{"--frames", "--mag", log}, "--frames lists frames only: it takes no --mag"},
      {{"--frames", "--report=1", log}, "--frames lists frames only: it takes no --report"},
      {{"--frames", "--limits=l.toml", log}, "--frames lists frames only: it takes no --limits"},
      {{"--frames", "--receive=file:x.kss", "--mag"}, "--frames lists frames only: it takes no --mag"},
      {{"--format=xml", "--frames", log}, "--format needs text or jsonl, not \"xml\""},
      {{"--format=jsonl", log}, "--format=jsonl needs --frames or --receive"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.args), kExitUsage) << c.message;
    EXPECT_EQ(err_.str(), "oribi2-batch: " + c.message + "\nTry 'oribi2-batch --help'.\n");
    EXPECT_EQ(out_.str(), "");
  }
  // Text is the default form, and may be named.
  EXPECT_EQ(Run({"--format=text", log}), kExitOk) << err_.str();
}

// Only checks that each text appears somewhere in the help output.
TEST_F(FramesOptionTest, HelpDocumentsTheOptions) {
  ASSERT_EQ(Run({"--help"}), kExitOk);
  for (const char* option : {"--frames", "--format=FORM", "jsonl"}) {
    EXPECT_NE(out_.str().find(option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace oribi2
