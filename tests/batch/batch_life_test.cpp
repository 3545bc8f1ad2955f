// SPDX-License-Identifier: GPL-3.0-or-later
// A batch's whole life as both front ends meet it: the loop over logs, the end of a live
// session, the outputs asked for.
#include "batch/batch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "decoding/file_error.h"
#include "exports/output_path.h"
#include "support/live_options.h"
#include "support/frames.h"
#include "support/test_support.h"

namespace oribi2 {
namespace {

namespace fs = std::filesystem;
using testing::Beacon;
using testing::Bytes;
using testing::FixedTimeSource;
using testing::Kiss;
using testing::KissLog;
using testing::ReadFile;
using testing::StationFrame;
using testing::TempDir;
using testing::WriteFile;

// Builds a KISS log of `count` beacons numbered from `first`, each followed by another station's
// frame. Beacons(1, 2) gives beacon 1, station, beacon 2, station: four frames, two of them
// rejected.
Bytes Beacons(std::uint32_t first, int count) {
  std::vector<Bytes> frames;
  for (int i = 0; i < count; ++i) {
    frames.push_back(Beacon(first + static_cast<std::uint32_t>(i)));
    frames.push_back(StationFrame());
  }
  return KissLog(frames);
}

// What the listeners hear of a batch of logs, in order.
class BatchTrail : public DecodeRunListener {
 public:
  // `index` is zero-based and shown one-based, as in "log 1/2 a.kss".
  void LogStarting(std::size_t index, std::size_t count, const fs::path& log) override {
    trail.push_back("log " + std::to_string(index + 1) + "/" + std::to_string(count) + " " +
                    log.filename().string());
  }
  void RunStarted() override {}
  void FrameDone() override {}
  void RunFinished(std::int64_t) override {}
  // Records the number of records the run appended and whether it ended normally.
  void RunReported(const RunReport& run) override {
    trail.push_back("run " + std::to_string(run.counts.records_appended) +
                    (run.ended_normally ? " ok" : " failed"));
  }
  std::vector<std::string> trail;
};

TEST(DecodeBatchTest, DecodesTheLogsInOrderIntoOneBatch) {
  TempDir dir;
  WriteFile(dir / "a.kss", Beacons(1, 2));
  WriteFile(dir / "b.kss", Beacons(10, 3));
  FixedTimeSource time;
  Batch batch(&time);
  BatchTrail trail;
  batch.AddRunListener(&trail);
  const BatchReport report = batch.DecodeBatch({{dir / "a.kss"}, {dir / "b.kss"}});
  EXPECT_TRUE(report.ended_normally);
  EXPECT_FALSE(report.ended_at);
  ASSERT_EQ(report.runs.size(), 2u);
  // The station frames rejected across both runs: 2 from a.kss plus 3 from b.kss.
  EXPECT_EQ(report.Rejected(), 5);
  EXPECT_EQ(batch.RecordCount(), 5);
  // Each log's start is heard before its own run report, and the logs come in the order given.
  EXPECT_EQ(trail.trail, (std::vector<std::string>{"log 1/2 a.kss", "run 2 ok", "log 2/2 b.kss",
                                                   "run 3 ok"}));
  // Each log's table holds the batch so far.
  EXPECT_EQ(testing::ReadCrLfLines(dir / "b.csv").size(), 6u);

  // A new batch starts from nothing.
  EXPECT_TRUE(batch.DecodeBatch({{dir / "b.kss"}}).ended_normally);
  // Only b.kss's three beacons remain, because the earlier batch's five records are gone.
  EXPECT_EQ(batch.RecordCount(), 3);
}

TEST(DecodeBatchTest, ALogThatCannotBeOpenedEndsTheBatchThere) {
  TempDir dir;
  WriteFile(dir / "a.kss", Beacons(1, 2));
  WriteFile(dir / "c.kss", Beacons(1, 2));
  Batch batch;
  const BatchReport report =
      batch.DecodeBatch({{dir / "a.kss"}, {dir / "missing.kss"}, {dir / "c.kss"}});
  EXPECT_FALSE(report.ended_normally);
  ASSERT_TRUE(report.ended_at);
  // ended_at names the log that stopped the batch.
  EXPECT_EQ(*report.ended_at, dir / "missing.kss");
  // The runs are a.kss's run and the failed open of the missing log; c.kss is never run.
  ASSERT_EQ(report.runs.size(), 2u);
  ASSERT_EQ(report.runs[1].failures.size(), 1u);
  EXPECT_EQ(report.runs[1].failures[0].stage, Stage::kOpen);
  // The missing table for c.kss shows the batch did not go on after the failure.
  EXPECT_FALSE(fs::exists(dir / "c.csv"));
}

TEST(DecodeBatchTest, AbandonedBatchStartsNoFurtherRunAndNamesNoLog) {
  TempDir dir;
  WriteFile(dir / "a.kss", Beacons(1, 2));
  WriteFile(dir / "b.kss", Beacons(1, 2));
  class AbandonAfterFirst : public DecodeRunListener {
   public:
    explicit AbandonAfterFirst(Batch& batch) : batch_(batch) {}
    void RunStarted() override {}
    void FrameDone() override {}
    void RunFinished(std::int64_t) override {}
    // Abandons from the first run's report, which falls between the two logs.
    void RunReported(const RunReport&) override { batch_.AbandonRun(); }

   private:
    Batch& batch_;
  };
  Batch batch;
  AbandonAfterFirst abandon(batch);
  batch.AddRunListener(&abandon);
  const BatchReport report = batch.DecodeBatch({{dir / "a.kss"}, {dir / "b.kss"}});
  EXPECT_FALSE(report.ended_normally);
  // An abandoned batch names no log, unlike a batch ended by a log that failed.
  EXPECT_FALSE(report.ended_at);
  // Only a.kss's run is in the report.
  EXPECT_EQ(report.runs.size(), 1u);
  EXPECT_FALSE(fs::exists(dir / "b.csv"));
}

// The table a batch of the one log `log` writes: what reopening a session's file gives.
std::string TableOfLog(const fs::path& log, const fs::path& elsewhere) {
  fs::create_directories(elsewhere);
  const fs::path copy = elsewhere / log.filename();
  // The copy is decoded in a folder of its own, so its table does not replace the table beside the
  // original log.
  fs::copy_file(log, copy);
  FixedTimeSource time(TimePoint(std::chrono::hours(1)));
  Batch batch(&time);
  EXPECT_TRUE(batch.DecodeBatch({{copy}}).ended_normally);
  // The table lies where DerivedOutputPath puts it for the copy.
  return ReadFile(DerivedOutputPath(copy, kTableSuffix));
}

TEST(SessionEndTest, FollowedLogGetsItsTable) {
  TempDir dir;
  const fs::path log = dir / "pass.kss";
  const Bytes bytes = Beacons(1, 4);
  WriteFile(log, bytes);
  FixedTimeSource time;
  Batch batch(&time);
  // The session follows an existing log instead of capturing into a folder, so at its end nothing
  // is captured and end.file is that log.
  LiveSession& session = batch.StartSession(testing::SessionOptions("pass", std::nullopt, log));
  // The session receives exactly the bytes the log file holds.
  session.Receive(bytes);
  const SessionEnd end = batch.EndSession(true);
  EXPECT_FALSE(end.captured);
  EXPECT_EQ(end.file, log);
  EXPECT_EQ(end.beacons, 4);
  // Four beacons plus four station frames make eight frames, and the four station frames are the
  // ones rejected.
  EXPECT_EQ(end.frames, 8);
  EXPECT_EQ(end.rejected, 4);
  EXPECT_TRUE(end.failures.empty());
  ASSERT_TRUE(end.table);
  // The table the session's end writes equals the table a batch writes from the same log.
  EXPECT_EQ(ReadFile(*end.table), TableOfLog(log, dir / "again"));
  // After EndSession the batch has no session.
  EXPECT_EQ(batch.Session(), nullptr);
}

TEST(SessionEndTest, CaptureWithBytesIsClosedAndGetsItsTable) {
  TempDir dir;
  FixedTimeSource time;
  Batch batch(&time);
  LiveSession& session = batch.StartSession(testing::SessionOptions("tnc", dir.path()));
  session.Receive(Beacons(1, 3));
  // A frame in progress when the session ends makes no record, live or from the capture.
  const Bytes beacon = Kiss(Beacon(50));
  // Only the first half of a KISS-wrapped beacon arrives, so a frame is still unfinished when the
  // session ends.
  session.Receive(std::span(beacon).first(beacon.size() / 2));
  const SessionEnd end = batch.EndSession(true);
  EXPECT_TRUE(end.captured);
  EXPECT_FALSE(end.nothing_received);
  EXPECT_EQ(end.beacons, 3);
  // Only the three whole beacons became records.
  EXPECT_EQ(batch.RecordCount(), 3);
  EXPECT_TRUE(end.failures.empty());
  // The unfinished frame is reported as a kFrameCut event.
  EXPECT_TRUE(std::any_of(end.events.begin(), end.events.end(), [](const LiveEvent& e) {
    return e.kind == LiveEvent::Kind::kFrameCut;
  }));
  ASSERT_TRUE(fs::exists(end.file));
  ASSERT_TRUE(end.table);
  EXPECT_EQ(*end.table, DerivedOutputPath(end.file, kTableSuffix));
  // The captured file decodes to the same table the session's end wrote.
  EXPECT_EQ(ReadFile(*end.table), TableOfLog(end.file, dir / "again"));
}

TEST(SessionEndTest, CaptureThatReceivedNothingIsNotKept) {
  TempDir dir;
  Batch batch;
  batch.StartSession(testing::SessionOptions("tnc", dir.path()));
  const SessionEnd end = batch.EndSession(true);
  EXPECT_TRUE(end.nothing_received);
  EXPECT_EQ(end.beacons, 0);
  EXPECT_TRUE(end.failures.empty());
  EXPECT_FALSE(end.table);
  // The folder is left empty: no capture file is kept for a session that received nothing.
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

// Bytes still held in memory as the session ends are reported with their number and reason;
// the records decoded from them stay in the batch for the outputs asked for.
TEST(SessionEndTest, CaptureThatCannotBeWrittenReportsTheBytesItLacks) {
  TempDir dir;
  // A folder that does not exist, so the capture cannot be written there.
  const fs::path gone = dir / "no such folder";
  FixedTimeSource time;
  Batch batch(&time);
  LiveSession& session = batch.StartSession(testing::SessionOptions("tnc", gone));
  const Bytes bytes = Beacons(1, 2);
  session.Receive(bytes);
  const SessionEnd end = batch.EndSession(true);
  EXPECT_FALSE(end.nothing_received);
  ASSERT_EQ(end.failures.size(), 1u);
  const Failure& lost = end.failures[0];
  EXPECT_EQ(lost.stage, Stage::kNotCaptured);
  // The failure names a file in the folder that was asked for.
  EXPECT_EQ(lost.file.parent_path(), gone);
  EXPECT_TRUE(lost.error);
  // The stamps before each frame come on top of the bytes received.
  EXPECT_GT(lost.amount, static_cast<std::int64_t>(bytes.size()));
  EXPECT_FALSE(end.table);
  // The two records decoded live stay in the batch even though their capture was lost.
  EXPECT_EQ(batch.RecordCount(), 2);

  OutputRequest request;
  // The outputs are named after the lost capture's file but placed in the existing folder.
  request.named_after = dir.path() / end.file.filename();
  request.mag = true;
  const OutputReport outputs = batch.WriteOutputs(request);
  EXPECT_TRUE(outputs.failures.empty());
  ASSERT_EQ(outputs.written.size(), 1u);
  EXPECT_TRUE(fs::exists(outputs.written[0]));
}

TEST(WriteOutputsTest, EachOutputIsAValueAndAFailureStopsNoOther) {
  TempDir dir;
  WriteFile(dir / "pass.kss", Beacons(1, 2));
  Batch batch;
  ASSERT_TRUE(batch.DecodeBatch({{dir / "pass.kss"}}).ended_normally);
  OutputRequest request;
  request.named_after = dir / "pass.kss";
  request.mag = true;
  // Asks for record 3 of a batch of 2. This fails as kNoRecord with amount 3, and no .tlm is
  // written.
  request.report = 3;
  // Never over a log of the batch.
  request.analysis_file = dir / "pass.kss";
  const OutputReport outputs = batch.WriteOutputs(request);
  // The mag table is still written despite the two failures.
  EXPECT_EQ(outputs.written, std::vector<fs::path>{dir / "pass_mag.csv"});
  ASSERT_EQ(outputs.failures.size(), 2u);
  EXPECT_EQ(outputs.failures[0].stage, Stage::kNoRecord);
  EXPECT_EQ(outputs.failures[0].amount, 3);
  EXPECT_FALSE(fs::exists(dir / "pass.tlm"));
  // The failures come in the order of the outputs: the report first, then the analysis file.
  EXPECT_EQ(outputs.failures[1].stage, Stage::kNotWritten);
  EXPECT_EQ(outputs.failures[1].error, make_error_code(FileError::kIsBatchLog));
  EXPECT_EQ(outputs.failures[1].file, dir / "pass.kss");

  // Resets every field to its default, so only record 2's report is asked for.
  request = {};
  request.named_after = dir / "pass.kss";
  request.report = 2;
  const OutputReport report = batch.WriteOutputs(request);
  EXPECT_TRUE(report.failures.empty());
  // Record 2 exists, so the report is written as pass.tlm.
  EXPECT_EQ(report.written, std::vector<fs::path>{dir / "pass.tlm"});
}

}  // namespace
}  // namespace oribi2
