// SPDX-License-Identifier: GPL-3.0-or-later
// A live session's lines for other programs, as the real tool writes them into a file while a
// followed log grows: each line out as soon as its frame is read, until SIGINT.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/frames.h"
#include "support/json_line.h"
#include "support/test_support.h"

namespace oribi2 {
namespace {

namespace fs = std::filesystem;
using testing::Child;
using testing::ParseJsonObjectLine;
using testing::TempDir;
using testing::WaitFor;

// Reads the file afresh on each call, so WaitFor can poll it while the tool writes. A last line
// without its newline still counts.
std::vector<std::string> Lines(const fs::path& file) {
  std::vector<std::string> lines;
  std::istringstream in(testing::ReadFile(file));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The stream is opened in append mode and closed when the call returns, so the bytes are in the
// file before the test waits for the tool to read them.
void Append(const fs::path& log, const testing::Bytes& bytes) {
  std::ofstream out(log, std::ios::binary | std::ios::app);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The stamp frame's time in milliseconds. The second test expects its UTC text in utc_time.
constexpr std::uint64_t kMillis = 1'710'498'060'250;

// The log starts with a stamp and a beacon, two frames and so two lines. A station frame and a
// second beacon appended later must bring the count to four. Record numbers carry on across the
// append, 1 then 2, with null for the stamp and for the other station.
TEST(LiveLinesTest, FramesAreListedAsTheyArrive) {
  TempDir dir;
  const fs::path log = dir / "pass.kss";
  testing::WriteFile(log, testing::KissLog({testing::StampFrame(kMillis), testing::Beacon(1)}));
  Child rx({ORIBI2_BATCH_TOOL, "--receive", "file:" + log.string(), "--frames", "--format=jsonl"},
           dir / "rx.out", dir / "rx.err");
  ASSERT_TRUE(WaitFor([&] { return Lines(dir / "rx.out").size() == 2; }))
      << testing::ReadFile(dir / "rx.err");
  Append(log, testing::KissLog({testing::StationFrame(), testing::Beacon(2)}));
  ASSERT_TRUE(WaitFor([&] { return Lines(dir / "rx.out").size() == 4; }))
      << testing::ReadFile(dir / "rx.err");
  // SIGINT ends the follow, and status 0 marks a clean end.
  rx.Signal(SIGINT);
  ASSERT_EQ(rx.Wait(), 0) << testing::ReadFile(dir / "rx.err");

  const auto lines = Lines(dir / "rx.out");
  ASSERT_EQ(lines.size(), 4u);
  const char* verdicts[] = {"stamp", "record", "other-source", "record"};
  const char* records[] = {"null", "1", "null", "2"};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto object = ParseJsonObjectLine(lines[i]);
    ASSERT_TRUE(object) << lines[i];
    EXPECT_EQ(object->at("frame").text, std::to_string(i + 1));
    EXPECT_EQ(object->at("verdict").text, verdicts[i]);
    EXPECT_EQ(object->at("record").text, records[i]);
    EXPECT_EQ(object->at("log").text, log.string());
  }
  // Standard output holds the frames alone; the summary goes with the messages. No table.
  EXPECT_NE(testing::ReadFile(dir / "rx.err").find(": 2 records appended, 3 frames received"),
            std::string::npos)
      << testing::ReadFile(dir / "rx.err");
  EXPECT_FALSE(fs::exists(dir / "pass.csv"));
}

// Without --frames each line is a beacon record, not a frame, so four frames in the log give two
// lines. The comma separator must not reach the JSON, whose numbers keep a point.
TEST(LiveLinesTest, BeaconsAreJsonObjectsWithPointsWhateverTheSeparator) {
  TempDir dir;
  const fs::path log = dir / "pass.kss";
  testing::WriteFile(log, testing::KissLog({testing::StampFrame(kMillis), testing::Beacon(1)}));
  Child rx({ORIBI2_BATCH_TOOL, "--receive", "file:" + log.string(), "--format=jsonl",
            "--decimal-separator=,"},
           dir / "rx.out", dir / "rx.err");
  ASSERT_TRUE(WaitFor([&] { return Lines(dir / "rx.out").size() == 1; }))
      << testing::ReadFile(dir / "rx.err");
  Append(log, testing::KissLog({testing::StationFrame(), testing::Beacon(2)}));
  ASSERT_TRUE(WaitFor([&] { return Lines(dir / "rx.out").size() == 2; }))
      << testing::ReadFile(dir / "rx.err");
  rx.Signal(SIGINT);
  ASSERT_EQ(rx.Wait(), 0) << testing::ReadFile(dir / "rx.err");

  const auto lines = Lines(dir / "rx.out");
  ASSERT_EQ(lines.size(), 2u);
  const auto first = ParseJsonObjectLine(lines[0]);
  const auto second = ParseJsonObjectLine(lines[1]);
  ASSERT_TRUE(first) << lines[0];
  ASSERT_TRUE(second) << lines[1];
  // The reception stamp's time; the second beacon has only the time it was decoded.
  EXPECT_EQ(first->at("utc_time").text, "2024-03-15T10:21:00.250Z");
  EXPECT_EQ(second->at("utc_time").text, "null");
  EXPECT_EQ(first->at("record").text, "1");
  // The second beacon's tickcount_hi reads 2, the number Beacon was given.
  EXPECT_EQ(second->at("tickcount_hi").text, "2");
  const std::string battery = first->at("battery_voltage").text;
  EXPECT_EQ(first->at("battery_voltage").kind, testing::JsonMember::Kind::kNumber);
  EXPECT_NE(battery.find('.'), std::string::npos) << battery;
  // The summary line goes with the messages; the table is written as ever.
  EXPECT_NE(testing::ReadFile(dir / "rx.err").find(": 2 records appended"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir / "pass.csv"));
}

}  // namespace
}  // namespace oribi2
