#include "exports/text_file_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_support/test_support.h"

namespace oribi2 {
namespace {

namespace fs = std::filesystem;
using oribi2::testing::ReadFile;
using oribi2::testing::TempDir;
using oribi2::testing::WriteFile;

class TextFileWriterTest : public ::testing::Test {
 protected:
  // Names in the folder other than `except`.
  std::vector<std::string> Others(const std::string& except) const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_.path())) {
      if (e.path().filename() != except) names.push_back(e.path().filename().string());
    }
    return names;
  }

  TempDir dir_;
  fs::path target_ = dir_ / "pass.csv";
  fs::path source_ = dir_ / "pass.kss";
  BatchLogs logs_{{source_}};
};

TEST_F(TextFileWriterTest, TargetChangesOnlyAtCommit) {
  WriteFile(target_, std::string("old\r\n"));
  std::string expected;
  {
    TextFileWriter out(target_, logs_);
    // More than one block, so some lines reach the disk before Commit.
    for (int i = 0; i < 3000; ++i) {
      const std::string line = std::to_string(i) + std::string(60, 'v');
      out.WriteLine(line);
      expected += line + "\r\n";
    }
    EXPECT_EQ(ReadFile(target_), "old\r\n");

    EXPECT_TRUE(out.Commit());
    EXPECT_TRUE(out.ok());
  }
  EXPECT_EQ(ReadFile(target_), expected);
  EXPECT_TRUE(Others("pass.csv").empty());
}

// A name as long as the system allows is written like any other.
TEST_F(TextFileWriterTest, LongestFileName) {
  const fs::path target = dir_ / (std::string(251, 'p') + ".csv");
  {
    TextFileWriter out(target, logs_);
    out.WriteLine("line");
    EXPECT_TRUE(out.Commit()) << out.Error();
  }
  EXPECT_EQ(ReadFile(target), "line\r\n");
}

TEST_F(TextFileWriterTest, WriterDroppedWithoutCommitLeavesNothing) {
  WriteFile(target_, std::string("old\r\n"));
  {
    TextFileWriter out(target_, logs_);
    out.WriteLine(std::string(100000, 'n'));
  }
  EXPECT_EQ(ReadFile(target_), "old\r\n");
  EXPECT_TRUE(Others("pass.csv").empty());
}

TEST_F(TextFileWriterTest, FailedRenameKeepsTheEarlierFile) {
  WriteFile(target_, std::string("old\r\n"));
  {
    TextFileWriter out(target_, logs_);
    out.WriteLine("new");
    // The temporary file vanishes before it can be moved into place.
    for (const std::string& name : Others("pass.csv")) fs::remove(dir_ / name);

    EXPECT_FALSE(out.Commit());
    EXPECT_EQ(out.Error(), "No such file or directory");
  }
  EXPECT_EQ(ReadFile(target_), "old\r\n");
}

TEST_F(TextFileWriterTest, TargetTakenByAFolder) {
  fs::create_directory(target_);
  WriteFile(target_ / "keep", std::string("x"));
  {
    TextFileWriter out(target_, logs_);
    out.WriteLine("new");

    EXPECT_FALSE(out.Commit());
    EXPECT_FALSE(out.Error().empty());
  }
  EXPECT_EQ(ReadFile(target_ / "keep"), "x");
  EXPECT_TRUE(Others("pass.csv").empty()) << "no temporary file left behind";
}

TEST_F(TextFileWriterTest, MissingFolder) {
  TextFileWriter out(dir_ / "gone" / "pass.csv", logs_);
  EXPECT_FALSE(out.ok());
  EXPECT_EQ(out.Error(), "No such file or directory");
  out.WriteLine("new");
  EXPECT_FALSE(out.Commit());
  EXPECT_FALSE(fs::exists(dir_ / "gone"));
}

TEST_F(TextFileWriterTest, RefusesToReplaceItsSource) {
  WriteFile(target_, std::string("log"));
  // The same file however its path is spelled.
  for (const fs::path& source : {target_, dir_ / "sub" / ".." / "pass.csv"}) {
    SCOPED_TRACE(source.string());
    fs::create_directories(dir_ / "sub");
    {
      TextFileWriter out(target_, BatchLogs({source}));
      out.WriteLine("table");
      EXPECT_FALSE(out.Commit());
      EXPECT_EQ(out.Error(), kIsBatchLog);
    }
    EXPECT_EQ(ReadFile(target_), "log");
  }
}

}  // namespace
}  // namespace oribi2
