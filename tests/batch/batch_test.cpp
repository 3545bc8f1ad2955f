// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/batch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "decoding/channel_values.h"
#include "exports/output_path.h"
#include "exports/telemetry_table.h"
#include "loggen/log_generator.h"
#include "support/frames.h"
#include "support/test_support.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace oribi2 {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Events = std::vector<std::string>;
using oribi2::testing::Beacon;
using oribi2::testing::FixedTimeSource;
using oribi2::testing::KissLog;
using oribi2::testing::ReadCrLfLines;
using oribi2::testing::ReadFile;
using oribi2::testing::StationFrame;
using oribi2::testing::TempDir;
using oribi2::testing::WriteFile;

// Writes the notifications it gets as "name:started", "name:frame", "name:finished N" into a
// log that several listeners share, so their order shows.
class Recorder : public DecodeRunListener {
 public:
  // `name` prefixes every event. The default, empty, gives the plain events that Expected builds.
  Recorder(Events& events, std::string name = "") : events_(events), name_(std::move(name)) {}
  void RunStarted() override { events_.push_back(name_ + "started"); }
  void FrameDone() override { events_.push_back(name_ + "frame"); }
  // record_count is the batch's total at the run's end, not the run's own count: the second of two
  // runs reports 3 + 2 = 5.
  void RunFinished(std::int64_t record_count) override {
    events_.push_back(name_ + "finished " + std::to_string(record_count));
  }

 private:
  Events& events_;
  std::string name_;
};

// started, `frames` times frame, then `tail` when given.
Events Expected(int frames, const std::string& tail = "") {
  // Expected(2, "finished 1") gives started, frame, frame, finished 1. Expected(0) gives started
  // alone.
  Events e{"started"};
  e.insert(e.end(), static_cast<std::size_t>(frames), "frame");
  if (!tail.empty()) e.push_back(tail);
  return e;
}

class DecodeLogFileTest : public ::testing::Test {
 protected:
  // The fixture's recorder is added first, so it hears each run before any listener a test adds.
  DecodeLogFileTest() : decoder_(&clock_) { decoder_.AddRunListener(&recorder_); }

  fs::path WriteLog(const std::string& name, const Bytes& bytes) {
    const fs::path path = dir_ / name;
    WriteFile(path, bytes);
    return path;
  }

  // Table lines after the header; channel 0 of each line, which tells the beacons apart.
  std::vector<std::string> TableFirstFields(const fs::path& table) {
    auto lines = ReadCrLfLines(table);
    EXPECT_FALSE(lines.empty());
    if (!lines.empty()) {
      // The first line must be the table's header.
      EXPECT_EQ(lines[0], TelemetryTableHeader());
    }
    std::vector<std::string> fields;
    for (std::size_t i = 1; i < lines.size(); ++i) {
      // Keeps the text before the first semicolon. Where a line has none, find gives npos and the
      // whole line is kept.
      fields.push_back(lines[i].substr(0, lines[i].find(';')));
    }
    return fields;
  }

  TempDir dir_;
  FixedTimeSource clock_;
  Batch decoder_;
  Events events_;
  // Declared after events_: members are built in declaration order, so events_ exists when
  // recorder_ takes a reference to it.
  Recorder recorder_{events_};
};

TEST_F(DecodeLogFileTest, TwoBeaconsAmongOtherStations) {
  const fs::path log = WriteLog("pass.kss", KissLog({StationFrame(), Beacon(7), StationFrame(),
                                                     StationFrame(), Beacon(8), StationFrame()}));
  decoder_.StartBatch();

  EXPECT_TRUE(decoder_.DecodeLogFile(log));

  EXPECT_EQ(decoder_.RecordCount(), 2);
  // Six frames, then the read that meets the end.
  EXPECT_EQ(events_, Expected(7, "finished 2"));
  // Channel 0 carries each beacon's number with two decimals, so beacons 7 and 8 appear as "7.00"
  // and "8.00".
  EXPECT_EQ(TableFirstFields(dir_ / "pass.csv"), (std::vector<std::string>{"7.00", "8.00"}));
  const RunReport& run = decoder_.LastRun();
  EXPECT_TRUE(run.ended_normally);
  EXPECT_TRUE(run.failures.empty());
  EXPECT_EQ(run.table, dir_ / "pass.csv");
  EXPECT_EQ(run.counts.frames_read, 6);
  EXPECT_EQ(run.counts.records_appended, 2);
  // The four station frames are counted as rejected, coming from another source.
  EXPECT_EQ(run.counts.rejected_other_source, 4);
}

TEST_F(DecodeLogFileTest, LogWithoutBeaconWritesHeaderOnly) {
  const fs::path log = WriteLog("quiet.kss", KissLog({StationFrame(), StationFrame()}));
  decoder_.StartBatch();

  EXPECT_TRUE(decoder_.DecodeLogFile(log));

  EXPECT_EQ(decoder_.RecordCount(), 0);
  // Two station frames plus the read that meets the end make three frame notifications.
  EXPECT_EQ(events_, Expected(3, "finished 0"));
  // The table holds only the header, ended by CR LF.
  EXPECT_EQ(ReadFile(dir_ / "quiet.csv"), TelemetryTableHeader() + "\r\n");
}

TEST_F(DecodeLogFileTest, EmptyFileIsANormalRun) {
  const fs::path log = WriteLog("empty.kss", Bytes{});
  decoder_.StartBatch();

  EXPECT_TRUE(decoder_.DecodeLogFile(log));

  // Even an empty log gets one frame notification, for the read that meets the end.
  EXPECT_EQ(events_, Expected(1, "finished 0"));
  EXPECT_EQ(ReadFile(dir_ / "empty.csv"), TelemetryTableHeader() + "\r\n");
}

TEST_F(DecodeLogFileTest, FrameDoneAlsoForTheReadThatMeetsTheEnd) {
  // Two frames with their own FENDs, the second closing FEND the file's last byte.
  const Bytes bytes = KissLog({StationFrame(), Beacon(1)});
  // The last byte is a FEND, so nothing follows the second frame, yet the end read still notifies.
  ASSERT_EQ(bytes.back(), kFend);
  const fs::path log = WriteLog("two.kss", bytes);
  decoder_.StartBatch();

  EXPECT_TRUE(decoder_.DecodeLogFile(log));

  EXPECT_EQ(events_, Expected(3, "finished 1"));
}

TEST_F(DecodeLogFileTest, BatchTablesHoldAllRecordsSoFar) {
  const fs::path first =
      WriteLog("first.kss", KissLog({Beacon(1), StationFrame(), Beacon(2), Beacon(3)}));
  const fs::path second = WriteLog("second.kss", KissLog({Beacon(4), Beacon(5)}));
  decoder_.StartBatch();

  EXPECT_TRUE(decoder_.DecodeLogFile(first));
  EXPECT_TRUE(decoder_.DecodeLogFile(second));

  EXPECT_EQ(events_.back(), "finished 5");
  // The first run ended with the batch's three records.
  EXPECT_EQ(std::count(events_.begin(), events_.end(), "finished 3"), 1);
  EXPECT_EQ(TableFirstFields(dir_ / "first.csv"),
            (std::vector<std::string>{"1.00", "2.00", "3.00"}));
  // The second log's table holds all five records of the batch, the first log's included.
  EXPECT_EQ(TableFirstFields(dir_ / "second.csv"),
            (std::vector<std::string>{"1.00", "2.00", "3.00", "4.00", "5.00"}));
  // The time text comes from the decoder's clock.
  EXPECT_EQ(clock_.Text(decoder_.Records(5).time), clock_.Format(clock_.Now()));
}

TEST_F(DecodeLogFileTest, SameStemTableReplacedByTheLaterRun) {
  const fs::path kss = WriteLog("pass.kss", KissLog({Beacon(1), Beacon(2)}));
  const fs::path txt = WriteLog("pass.txt", KissLog({Beacon(3)}));
  // With a comma as the separator the table shows "1,00" rather than "1.00".
  decoder_.SetDecimalSeparator(',');
  decoder_.StartBatch();

  EXPECT_TRUE(decoder_.DecodeLogFile(kss));
  EXPECT_TRUE(decoder_.DecodeLogFile(txt));

  // pass.kss and pass.txt share the stem and so the table pass.csv. The later run's table replaces
  // the earlier one and holds all three records.
  EXPECT_EQ(TableFirstFields(dir_ / "pass.csv"),
            (std::vector<std::string>{"1,00", "2,00", "3,00"}));
}

TEST_F(DecodeLogFileTest, OpenFailureEndsTheRunAtOnce) {
  fs::create_directory(dir_ / "folder.kss");
  struct Case {
    std::string name;
    std::string reason;
  };
  // A missing file and a folder each fail at the open, with the reason given.
  for (const Case& c : {Case{"missing.kss", "No such file or directory"},
                        Case{"folder.kss", "not a regular file"}}) {
    SCOPED_TRACE(c.name);
    events_.clear();
    const fs::path log = dir_ / c.name;

    EXPECT_FALSE(decoder_.DecodeLogFile(log));

    // Only "started" is heard: no frame and no finished notification.
    EXPECT_EQ(events_, Expected(0));
    EXPECT_FALSE(fs::exists(DerivedOutputPath(log, kTableSuffix)));
    EXPECT_FALSE(fs::exists(dir_ / "missing.kss")) << "a missing log is never created";
    const RunReport& run = decoder_.LastRun();
    EXPECT_FALSE(run.ended_normally);
    EXPECT_FALSE(run.table.has_value());
    ASSERT_EQ(run.failures.size(), 1u);
    EXPECT_EQ(run.failures[0].file, log);
    EXPECT_EQ(Reason(run.failures[0]), c.reason);
  }
}

#ifndef _WIN32
// Opening a FIFO would wait for a writer that never comes.
TEST_F(DecodeLogFileTest, LogThatIsNotARegularFileIsRefusedAtOnce) {
  const fs::path fifo = dir_ / "pipe.kss";
  // Creates a named pipe that only its owner can read and write.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // /dev/null is a device, so it is not a regular file either.
  for (const fs::path& log : {fifo, fs::path("/dev/null")}) {
    SCOPED_TRACE(log.string());
    events_.clear();
    EXPECT_FALSE(decoder_.DecodeLogFile(log));
    EXPECT_EQ(events_, Expected(0));
    ASSERT_EQ(decoder_.LastRun().failures.size(), 1u);
    EXPECT_EQ(StageName(decoder_.LastRun().failures[0].stage), "cannot open");
    EXPECT_EQ(Reason(decoder_.LastRun().failures[0]), "not a regular file");
  }
}
#endif

// A folder where the table's name is taken by a folder: the table cannot be put in place,
// whoever runs the tests.
TEST_F(DecodeLogFileTest, TableThatCannotBeWrittenFailsOnlyBeforeTheFirstRecord) {
  fs::create_directory(dir_ / "pass.csv");
  // The file inside is checked at the end to show the folder is left as it was.
  WriteFile(dir_ / "pass.csv" / "keep", std::string("x"));
  const fs::path with_beacons =
      WriteLog("pass.kss", KissLog({StationFrame(), Beacon(1), Beacon(2)}));
  const fs::path without = WriteLog("pass.txt", KissLog({StationFrame()}));
  decoder_.StartBatch();

  EXPECT_TRUE(decoder_.DecodeLogFile(with_beacons));
  EXPECT_EQ(decoder_.RecordCount(), 2);
  // Three frames plus the end read make four frame notifications.
  EXPECT_EQ(events_, Expected(4, "finished 2"));
  const RunReport& run = decoder_.LastRun();
  // Records were appended before the table failed, so the run still ends normally and only reports
  // the failure.
  EXPECT_TRUE(run.ended_normally);
  EXPECT_FALSE(run.table.has_value());
  ASSERT_EQ(run.failures.size(), 1u);
  EXPECT_EQ(run.failures[0].file, dir_ / "pass.csv");
  EXPECT_EQ(StageName(run.failures[0].stage), "not written");
  EXPECT_FALSE(Reason(run.failures[0]).empty());

  events_.clear();
  // Without a beacon, the table fails before any record is appended, which makes the run fail.
  EXPECT_FALSE(decoder_.DecodeLogFile(without));
  // One station frame and the end read are heard, but no finished notification.
  EXPECT_EQ(events_, Expected(2));
  EXPECT_FALSE(decoder_.LastRun().ended_normally);
  EXPECT_EQ(decoder_.LastRun().failures.size(), 1u);
  EXPECT_EQ(decoder_.RecordCount(), 2) << "earlier records stay";

  EXPECT_TRUE(fs::is_directory(dir_ / "pass.csv"));
  EXPECT_EQ(ReadFile(dir_ / "pass.csv" / "keep"), "x");
  // No temporary table is left in the folder.
  for (const auto& entry : fs::directory_iterator(dir_.path())) {
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos)
        << "left behind: " << entry.path();
  }
}

TEST_F(DecodeLogFileTest, ReadOnlyFolder) {
  const fs::path folder = dir_ / "ro";
  fs::create_directory(folder);
  const fs::path log = folder / "pass.kss";
  WriteFile(log, KissLog({Beacon(1)}));
  // Removes every write permission from the folder, so no table can be created in it.
  fs::permissions(folder, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  {
    std::ofstream probe(folder / "probe");
    // A user who can still write here, such as an administrator, would not meet the failure, so
    // the test is skipped.
    if (probe.is_open()) {
      probe.close();
      fs::remove(folder / "probe");
      GTEST_SKIP() << "a read-only folder does not stop this user from writing";
    }
  }
  decoder_.StartBatch();

  // The run appended its record before the table failed, so it still succeeds.
  EXPECT_TRUE(decoder_.DecodeLogFile(log));

  EXPECT_EQ(events_.back(), "finished 1");
  EXPECT_FALSE(fs::exists(folder / "pass.csv"));
  ASSERT_EQ(decoder_.LastRun().failures.size(), 1u);
  EXPECT_EQ(Reason(decoder_.LastRun().failures[0]), "Permission denied");
}

TEST_F(DecodeLogFileTest, LogNamedLikeItsTableIsNeverReplaced) {
  const Bytes bytes = KissLog({Beacon(1)});
  // A log named pass.csv, which is also the name its table would take.
  const fs::path log = WriteLog("pass.csv", bytes);
  decoder_.StartBatch();

  EXPECT_TRUE(decoder_.DecodeLogFile(log));

  // The log's bytes are unchanged: the table was refused rather than written over the log.
  EXPECT_EQ(ReadFile(log), std::string(bytes.begin(), bytes.end()));
  const RunReport& run = decoder_.LastRun();
  EXPECT_FALSE(run.table.has_value());
  ASSERT_EQ(run.failures.size(), 1u);
  EXPECT_EQ(StageName(run.failures[0].stage), "not written");
  EXPECT_EQ(Reason(run.failures[0]), "it is a log of this batch");

  // Without a beacon the same refusal ends the run.
  const Bytes quiet = KissLog({StationFrame()});
  // Rewritten with a station frame only, so no record comes before the refusal.
  WriteFile(log, quiet);
  EXPECT_FALSE(decoder_.DecodeLogFile(log));
  EXPECT_EQ(ReadFile(log), std::string(quiet.begin(), quiet.end()));
}

TEST_F(DecodeLogFileTest, ListenersAreNotifiedInTheOrderAdded) {
  Events shared;
  Recorder a(shared, "a:");
  Recorder b(shared, "b:");
  decoder_.AddRunListener(&a);
  decoder_.AddRunListener(&b);
  decoder_.StartBatch();

  EXPECT_TRUE(decoder_.DecodeLogFile(WriteLog("one.kss", KissLog({Beacon(1)}))));

  // Each notification reaches a and then b before the next one is sent. One beacon plus the end
  // read make two frame notifications.
  EXPECT_EQ(shared, (Events{"a:started", "b:started", "a:frame", "b:frame", "a:frame", "b:frame",
                            "a:finished 1", "b:finished 1"}));
}

class ThrowingListener : public DecodeRunListener {
 public:
  void RunStarted() override {}
  void FrameDone() override {}
  void RunFinished(std::int64_t) override { throw std::runtime_error("chart failed"); }
};

TEST_F(DecodeLogFileTest, ListenerFailingInRunFinished) {
  ThrowingListener thrower;
  Events later_events;
  Recorder later(later_events);
  // The recorder of the fixture comes first, then the thrower, then `later`.
  decoder_.AddRunListener(&thrower);
  decoder_.AddRunListener(&later);
  decoder_.StartBatch();

  // Strict: nothing after the failing listener.
  EXPECT_FALSE(decoder_.DecodeLogFile(WriteLog("quiet.kss", KissLog({StationFrame()}))));
  // `later` heard the start and both frames but not the end, because the thrower stopped the
  // notifications there.
  EXPECT_EQ(later_events, Expected(2));
  ASSERT_EQ(decoder_.LastRun().failures.size(), 1u);
  EXPECT_EQ(Reason(decoder_.LastRun().failures[0]), "chart failed");

  // Lenient: the later listeners still hear of the end.
  later_events.clear();
  // This log appends a record first, so the same throw is only reported and the run succeeds.
  EXPECT_TRUE(decoder_.DecodeLogFile(WriteLog("pass.kss", KissLog({Beacon(1)}))));
  EXPECT_EQ(later_events, Expected(2, "finished 1"));
  EXPECT_TRUE(decoder_.LastRun().ended_normally);
  ASSERT_EQ(decoder_.LastRun().failures.size(), 1u);
  // The throw is reported with the stage "listener failed".
  EXPECT_EQ(StageName(decoder_.LastRun().failures[0].stage), "listener failed");
}

// Runs out of memory where the run asks for it: the store growing as a frame is accepted, or
// a listener at the run's end.
class MemoryRunsOut : public DecodeRunListener {
 public:
  explicit MemoryRunsOut(int at_frame) : at_frame_(at_frame) {}
  void RunStarted() override { frames_ = 0; }
  void FrameDone() override {
    // Throws at the run's at_frame-th FrameDone. The count restarts with each run in RunStarted.
    if (++frames_ == at_frame_) throw std::bad_alloc();
  }
  void RunFinished(std::int64_t) override {
    // An at_frame of 0 never matches the count in FrameDone, so the throw comes at the run's end
    // instead.
    if (at_frame_ == 0) throw std::bad_alloc();
  }

 private:
  int at_frame_;
  int frames_ = 0;
};

// Memory running out ends the run as a failed run, whatever its phase, and leaves no
// temporary file; the tables of earlier runs stay.
TEST_F(DecodeLogFileTest, OutOfMemoryEndsTheRunAndRemovesItsTemporaryFiles) {
  const fs::path first = WriteLog("first.kss", KissLog({Beacon(1), Beacon(2)}));
  std::vector<Bytes> frames;
  // 9000 beacons, so frame 8500 falls deep inside the run.
  for (int i = 0; i < 9000; ++i) frames.push_back(Beacon(i));
  const fs::path big = WriteLog("big.kss", KissLog(frames));
  const struct {
    const char* name;
    int at_frame;  // 0: in RunFinished
    bool table_thread;
  } cases[] = {
      {"first frame", 1, true},
      {"with table blocks handed over", 8500, true},
      {"on one thread", 8500, false},
      {"after the table", 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Batch decoder(&clock_);
    MemoryRunsOut runs_out(c.at_frame);
    decoder.SetTableThread(c.table_thread);
    decoder.StartBatch();
    ASSERT_TRUE(decoder.DecodeLogFile(first));
    const std::string first_table = ReadFile(dir_ / "first.csv");
    // Clears big.csv left by an earlier case, so each case starts without it.
    fs::remove(dir_ / "big.csv");
    // Added only after first.kss's run, so the memory runs out only in big.kss's run.
    decoder.AddRunListener(&runs_out);

    EXPECT_FALSE(decoder.DecodeLogFile(big));

    const RunReport& run = decoder.LastRun();
    EXPECT_FALSE(run.ended_normally);
    ASSERT_EQ(run.failures.size(), 1u);
    EXPECT_EQ(run.failures[0].file, big);
    EXPECT_EQ(Reason(run.failures[0]), "memory ran out");
    // The earlier run's table is unchanged byte for byte.
    EXPECT_EQ(ReadFile(dir_ / "first.csv"), first_table);
    for (const auto& entry : fs::directory_iterator(dir_.path())) {
      EXPECT_NE(entry.path().extension(), ".tmp") << "left behind: " << entry.path();
    }
  }
}

TEST_F(DecodeLogFileTest, OverLongFrameBeforeTheFirstRecordIsNoFailure) {
  // A 600-byte payload makes the frame longer than 512 bytes.
  const Bytes long_frame = StationFrame(std::string(600, 'x'));
  ASSERT_GT(long_frame.size(), 512u);
  decoder_.StartBatch();

  EXPECT_TRUE(decoder_.DecodeLogFile(WriteLog("long.kss", KissLog({long_frame, Beacon(9)}))));

  // The long frame, the beacon and the end read make three frame notifications.
  EXPECT_EQ(events_, Expected(3, "finished 1"));
  EXPECT_EQ(ChannelValue(decoder_.Records(1), 0), 9);
  EXPECT_TRUE(decoder_.LastRun().failures.empty());
}

class Abandoner : public DecodeRunListener {
 public:
  explicit Abandoner(Batch& decoder) : decoder_(decoder) {}
  void RunStarted() override {}
  void FrameDone() override {
    // While armed, asks to abandon the run at every frame notification.
    if (armed) decoder_.AbandonRun();
  }
  void RunFinished(std::int64_t) override {}
  bool armed = true;

 private:
  Batch& decoder_;
};

TEST_F(DecodeLogFileTest, AbandonedRunEndsWithoutTable) {
  Abandoner abandoner(decoder_);
  decoder_.AddRunListener(&abandoner);
  const fs::path log = WriteLog("pass.kss", KissLog({Beacon(1), Beacon(2)}));
  decoder_.StartBatch();

  // Abandoned after its first record, in the lenient phase: still false.
  EXPECT_FALSE(decoder_.DecodeLogFile(log));
  // The run stops after the first frame notification, which comes after its first record, so no
  // finished notification follows.
  EXPECT_EQ(events_, Expected(1));
  EXPECT_FALSE(fs::exists(dir_ / "pass.csv"));
  EXPECT_FALSE(decoder_.LastRun().ended_normally);

  // The next run is not abandoned by the earlier request.
  abandoner.armed = false;
  // Disarmed, the run goes to its end and writes its table.
  EXPECT_TRUE(decoder_.DecodeLogFile(log));
  EXPECT_TRUE(fs::exists(dir_ / "pass.csv"));
}

// Whole runs over files: an over-long frame before the first record ends nothing, and the
// heading of the first file carries into the second.
TEST(DecodeRunTest, LongFrameBeforeFirstRecordAndHeadingAcrossFiles) {
  TempDir dir;
  FixedTimeSource clock;
  Batch decoder(&clock);
  decoder.StartBatch();

  loggen::BeaconFields fields;
  // tickcount_hi 5 shows as 5 in channel 0.
  fields.tickcount_hi = 5;
  fields.mag_x = -1;
  fields.mag_y = 1;
  Bytes long_beacon = loggen::BeaconFrame(fields);
  // The beacon is padded with 0x33 bytes to 600 bytes, and a 600-byte frame of 0x55 bytes comes
  // before it.
  long_beacon.resize(600, 0x33);
  WriteFile(dir / "a.kss", KissLog({Bytes(600, 0x55), long_beacon}));
  fields = {};
  fields.tickcount_hi = 6;
  WriteFile(dir / "b.kss", KissLog({loggen::BeaconFrame(fields)}));

  EXPECT_TRUE(decoder.DecodeLogFile(dir / "a.kss"));
  // Both over-long frames are read.
  EXPECT_EQ(decoder.LastRun().counts.frames_read, 2);
  // Only the padded beacon gives a record.
  ASSERT_EQ(decoder.RecordCount(), 1);
  EXPECT_EQ(ChannelValue(decoder.Records(1), 0), 5);
  // Channel 30, computed from mag_x -1 and mag_y 1, comes to about 135.
  EXPECT_NEAR(ChannelValue(decoder.Records(1), 30), 135.000000017, 1e-9);

  EXPECT_TRUE(decoder.DecodeLogFile(dir / "b.kss"));
  ASSERT_EQ(decoder.RecordCount(), 2);
  EXPECT_EQ(ChannelValue(decoder.Records(2), 0), 6);
  // b.kss's beacon leaves the mag fields at their defaults, yet channel 30 keeps a.kss's value: it
  // carries across files.
  EXPECT_EQ(ChannelValue(decoder.Records(2), 30), ChannelValue(decoder.Records(1), 30));
}

}  // namespace
}  // namespace oribi2
