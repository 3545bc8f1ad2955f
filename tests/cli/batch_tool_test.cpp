#include "cli/batch_tool.h"

#include <gtest/gtest.h>

#include <sstream>

#include "loggen/log_generator.h"
#include "test_support/test_support.h"

namespace oribi2 {
namespace {

using testing::FixedTimeSource;
using testing::ReadCrLfLines;
using testing::TempDir;

class BatchToolTest : public ::testing::Test {
 protected:
  // A generated pass of `beacons` beacons among other stations' frames.
  std::string MakeLog(const std::string& name, int beacons, bool awkward = false) {
    loggen::PassOptions options;
    options.beacons = beacons;
    options.other_stations = true;
    options.awkward = awkward;
    loggen::PassSummary summary;
    testing::WriteFile(dir_ / name, loggen::GeneratePass(options, &summary));
    accepted_ = summary.beacons_accepted;
    return (dir_ / name).string();
  }

  int Run(std::vector<std::string> args) {
    out_.str("");
    err_.str("");
    return RunBatchTool(args, out_, err_, &clock_);
  }

  TempDir dir_;
  FixedTimeSource clock_;
  std::ostringstream out_;
  std::ostringstream err_;
  std::int64_t accepted_ = 0;
};

TEST_F(BatchToolTest, DecodesALogAndWritesItsTable) {
  const std::string log = MakeLog("pass.kss", 40, /*awkward=*/true);
  ASSERT_EQ(Run({log}), kExitOk) << err_.str();
  const auto table = ReadCrLfLines(dir_ / "pass.csv");
  EXPECT_EQ(static_cast<std::int64_t>(table.size()), 1 + accepted_);
  EXPECT_NE(out_.str().find(log + ": " + std::to_string(accepted_) + " records appended"),
            std::string::npos)
      << out_.str();
  // The awkward cases show up among the rejections by reason.
  EXPECT_NE(out_.str().find("cut off 1"), std::string::npos) << out_.str();
  EXPECT_NE(out_.str().find("malformed 1"), std::string::npos) << out_.str();
  EXPECT_EQ(err_.str(), "");
}

TEST_F(BatchToolTest, RecordsAccumulateOverTheBatchAndExportsAreNamedAfterTheLastLog) {
  const std::string first = MakeLog("a.kss", 3);
  const std::string second = MakeLog("b.1.kss", 2);
  ASSERT_EQ(Run({"--mag", "--report", "5", "--decimal-separator", ",", first, second}), kExitOk)
      << err_.str();
  EXPECT_EQ(ReadCrLfLines(dir_ / "a.csv").size(), 4u);
  const auto table = ReadCrLfLines(dir_ / "b.csv");
  ASSERT_EQ(table.size(), 6u);
  EXPECT_NE(table[1].find(','), std::string::npos) << table[1];
  const auto mag = ReadCrLfLines(dir_ / "b_mag.csv");
  ASSERT_EQ(mag.size(), 6u);
  EXPECT_EQ(mag[0], "timestamp;mag_x;mag_y;mag_z;f;dir");
  EXPECT_EQ(mag[1].rfind("2014-03-05 10:15:30;", 0), 0u) << mag[1];
  const auto report = ReadCrLfLines(dir_ / "b.tlm");
  ASSERT_EQ(report.size(), 17u);
  EXPECT_EQ(report[0], "Oribi-2 Telemetry Decoder");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "a_mag.csv"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "a.tlm"));
}

TEST_F(BatchToolTest, AFailedRunEndsTheBatch) {
  const std::string first = MakeLog("a.kss", 3);
  const std::string third = MakeLog("c.kss", 2);
  const std::string missing = (dir_ / "missing.kss").string();
  EXPECT_EQ(Run({"--mag", first, missing, third}), kExitFailed);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "a.csv"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "c.csv"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "missing_mag.csv"));
  EXPECT_NE(err_.str().find(missing + ": cannot open: "), std::string::npos) << err_.str();
}

TEST_F(BatchToolTest, ReportOfARecordOutsideTheBatchFails) {
  const std::string log = MakeLog("a.kss", 3);
  EXPECT_EQ(Run({"--report", "4", log}), kExitFailed);
  EXPECT_NE(err_.str().find("no record 4"), std::string::npos) << err_.str();
  EXPECT_FALSE(std::filesystem::exists(dir_ / "a.tlm"));
}

TEST_F(BatchToolTest, UsageErrors) {
  const std::string log = MakeLog("a.kss", 1);
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{}, "no log given"},
      {{"--bogus", log}, "unknown option --bogus"},
      {{"--report"}, "--report needs a value"},
      {{"--report", "x", log}, "--report needs a record number"},
      {{"--report", "0", log}, "--report needs a record number"},
      {{"--report", "3x", log}, "--report needs a record number"},
      {{"--decimal-separator", "ab", log}, "--decimal-separator needs one character of one byte"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.args), kExitUsage) << c.message;
    EXPECT_NE(err_.str().find(c.message), std::string::npos) << err_.str();
    EXPECT_NE(err_.str().find("usage: oribi2-batch"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "a.csv")) << c.message;
  }
}

TEST_F(BatchToolTest, ALogNamedLikeItsTableIsNotOverwritten) {
  const std::string log = MakeLog("pass.csv", 2);
  const std::string before = testing::ReadFile(log);
  EXPECT_EQ(Run({log}), kExitFailed);
  EXPECT_EQ(testing::ReadFile(log), before);
  EXPECT_NE(err_.str().find(log + ": not written: it is a log of this batch"), std::string::npos)
      << err_.str();
}

}  // namespace
}  // namespace oribi2
