// SPDX-License-Identifier: GPL-3.0-or-later
// The table written on its own thread while the log is read: the same bytes and the same run
// outcomes as the one-thread path.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "loggen/log_generator.h"
#include "batch/batch.h"
#include "support/test_support.h"

namespace oribi2 {
namespace {

namespace fs = std::filesystem;
using oribi2::testing::FixedTimeSource;
using oribi2::testing::ReadFile;
using oribi2::testing::TempDir;
using oribi2::testing::WriteFile;

std::vector<std::uint8_t> GeneratedLog(std::int64_t beacons, std::uint32_t seed) {
  loggen::PassOptions options;
  options.beacons = beacons;
  options.seed = seed;
  options.other_stations = true;
  options.timestamps = true;
  options.awkward = true;  // malformed frames among the beacons
  return loggen::GeneratePass(options);
}

std::string Logged(bool ok, const RunReport& run) {
  std::ostringstream out;
  out << ok << run.ended_normally << run.table.has_value() << run.counts.records_appended;
  for (const RunFailure& f : run.failures) out << '|' << StageName(f.stage) << ':' << Reason(f);
  return out.str();
}

// Decodes the logs as one batch in `folder`; per log, its run report and then its table.
std::vector<std::string> DecodeBatch(const fs::path& folder, const std::vector<std::string>& logs,
                                     bool table_thread) {
  FixedTimeSource clock;
  Batch decoder(&clock);
  decoder.SetTableThread(table_thread);
  decoder.SetDecimalSeparator(',');
  decoder.StartBatch();
  std::vector<std::string> results;
  for (const std::string& log : logs) {
    const bool ok = decoder.DecodeLogFile(folder / log);
    fs::path table = folder / log;
    table.replace_extension(".csv");
    results.push_back(Logged(ok, decoder.LastRun()));
    results.push_back(fs::is_regular_file(table) ? ReadFile(table) : "no table");
  }
  return results;
}

// Two logs, so the second table also holds the first log's records; the generated ones cross
// the store's chunks and many hand-over blocks.
TEST(TableThreadTest, SameTablesAsOneThread) {
  struct Case {
    std::string name;
    std::vector<std::vector<std::uint8_t>> logs;
  };
  const std::string sample = ReadFile(ORIBI2_SAMPLE_LOG);
  const std::vector<std::uint8_t> sample_bytes(sample.begin(), sample.end());
  const Case cases[] = {
      {"Sample", {sample_bytes, sample_bytes}},
      {"GeneratedWithMalformedFrames", {GeneratedLog(20000, 3), GeneratedLog(9000, 4)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir one;
    TempDir two;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < c.logs.size(); ++i) {
      names.push_back("log" + std::to_string(i) + ".kss");
      WriteFile(one / names.back(), c.logs[i]);
      WriteFile(two / names.back(), c.logs[i]);
    }
    const auto expected = DecodeBatch(one.path(), names, false);
    const auto threaded = DecodeBatch(two.path(), names, true);
    ASSERT_EQ(threaded.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      if (i % 2 == 1) {
        EXPECT_GT(expected[i].size(), 1000u) << "a table with records: " << i;
      }
      EXPECT_TRUE(threaded[i] == expected[i]) << "differs: " << i;
    }
  }
}

// A folder in the table's place, with many blocks handed to the thread: after the first record
// the run still ends normally and reports the table; before it, the run and the batch end.
TEST(TableThreadTest, TableFailureKeepsTheRunsRegime) {
  for (const bool table_thread : {false, true}) {
    SCOPED_TRACE(table_thread);
    TempDir dir;
    fs::create_directory(dir / "pass.csv");
    WriteFile(dir / "pass.kss", GeneratedLog(12000, 5));
    WriteFile(dir / "pass.txt", std::string());
    const auto results = DecodeBatch(dir.path(), {"pass.kss", "pass.txt"}, table_thread);
    ASSERT_EQ(results.size(), 4u);
    EXPECT_EQ(results[0].substr(0, 3), "110") << results[0];
    EXPECT_NE(results[0].find("|not written:"), std::string::npos) << results[0];
    EXPECT_EQ(results[2].substr(0, 3), "000") << results[2];
    EXPECT_TRUE(fs::is_directory(dir / "pass.csv"));
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos)
          << "left behind: " << entry.path();
    }
  }
}

}  // namespace
}  // namespace oribi2
