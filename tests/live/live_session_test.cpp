// SPDX-License-Identifier: GPL-3.0-or-later
#include "decoding/channel_values.h"
#include "live/live_session.h"

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <fstream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "loggen/log_generator.h"
#include "batch/batch.h"
#include "support/live_options.h"
#include "support/frames.h"
#include "support/test_support.h"

#ifndef _WIN32
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace oribi2 {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::FixedTimeSource;
using testing::TempDir;

struct Record {
  std::int64_t millis;
  bool from_stamp;
  std::array<double, kChannelCount> values;
  bool operator==(const Record&) const = default;
};
void PrintTo(const Record& r, std::ostream* os) {
  *os << r.millis << (r.from_stamp ? " stamped" : "") << " ch0 " << r.values[0];
}

std::vector<Record> RecordsOf(const RecordStore& store) {
  std::vector<Record> out;
  for (std::int64_t i = 1; i <= store.RecordCount(); ++i) {
    const TelemetryRecord& r = store.Records(i);
    out.push_back({r.time.Millis(), r.time.FromStamp(), ChannelValues<kChannelCount>(r)});
  }
  return out;
}

// The capture opened later, as Open or the batch tool would read it.
std::vector<Record> Reopened(const fs::path& capture) {
  FixedTimeSource other_time(TimePoint(std::chrono::hours(1)));
  Batch decoder(&other_time);
  decoder.WriteTables(false);
  decoder.StartBatch();
  EXPECT_TRUE(decoder.DecodeLogFile(capture));
  return RecordsOf(decoder.Store());
}

Bytes Pass(std::int64_t beacons, bool awkward) {
  loggen::PassOptions options;
  options.beacons = beacons;
  options.other_stations = true;
  options.awkward = awkward;
  return loggen::GeneratePass(options);
}

// Feeds `stream` in random pieces, the clock moving on between them.
void FeedInPieces(LiveSession& session, FixedTimeSource& time, const Bytes& stream,
                  std::uint32_t seed) {
  std::mt19937 rng(seed);
  for (std::size_t at = 0; at < stream.size();) {
    const std::size_t n = std::min<std::size_t>(1 + rng() % 200, stream.size() - at);
    session.Receive(std::span(stream).subspan(at, n));
    time.Set(time.Now() + std::chrono::milliseconds(1 + rng() % 900));
    at += n;
  }
}

std::vector<LiveEvent::Kind> Kinds(const std::vector<LiveEvent>& events) {
  std::vector<LiveEvent::Kind> kinds;
  for (const auto& e : events) {
    if (e.kind != LiveEvent::Kind::kBeacon) kinds.push_back(e.kind);
  }
  return kinds;
}

TEST(CaptureFileNameTest, NamesTheSourceAndTheUtcStart) {
  const TimePoint start{std::chrono::sys_days{std::chrono::December / 13 / 2026} +
                        std::chrono::hours(14) + std::chrono::minutes(30) +
                        std::chrono::milliseconds(999)};
  EXPECT_EQ(CaptureFileName("localhost-8001", start), "localhost-8001_20261213T143000Z.kss");
  // A dot would cut the names of the capture's outputs short.
  EXPECT_EQ(CaptureFileName("127.0.0.1-8001", start), "127-0-0-1-8001_20261213T143000Z.kss");
  EXPECT_EQ(CaptureFileName("tty/USB 0", start), "tty-USB-0_20261213T143000Z.kss");
  // An IPv6 host's colons would make a name that reads as an option.
  EXPECT_EQ(CaptureFileName("::1-8001", start), "1-8001_20261213T143000Z.kss");
}

TEST(LiveSessionTest, CaptureReopenedGivesTheSameRecordsWithTheSameTimes) {
  TempDir dir;
  FixedTimeSource time;
  Decoder decoder(&time);
  RecordOrigins origins;
  LiveSession session(decoder, &origins, testing::SessionOptions("localhost-8001", dir.path()));
  const Bytes stream = Pass(40, true);
  FeedInPieces(session, time, stream, 7);
  session.Stop();

  const std::vector<Record> live = RecordsOf(decoder.Store());
  ASSERT_GT(live.size(), 30u);
  EXPECT_EQ(session.Beacons(), static_cast<std::int64_t>(live.size()));
  for (const Record& r : live) EXPECT_TRUE(r.from_stamp);
  EXPECT_EQ(Reopened(session.RecordsFile()), live);
  EXPECT_EQ(session.RecordsFile().parent_path(), dir.path());
  EXPECT_EQ(origins.Count(), static_cast<std::int64_t>(live.size()));
  EXPECT_EQ(origins.Logs().front(), session.RecordsFile());
  EXPECT_TRUE(Kinds(session.TakeEvents()).empty());
}

TEST(LiveSessionTest, NeverWritesOverAnExistingCapture) {
  TempDir dir;
  FixedTimeSource time;
  const fs::path taken = dir / CaptureFileName("tnc", time.Now());
  testing::WriteFile(taken, std::string("earlier"));
  Decoder decoder(&time);
  LiveSession session(decoder, nullptr, testing::SessionOptions("tnc", dir.path()));
  session.Receive(testing::Kiss(testing::Beacon(1)));
  session.Stop();
  EXPECT_EQ(testing::ReadFile(taken), "earlier");
  EXPECT_EQ(session.RecordsFile().filename().string(),
            taken.stem().string() + "-2.kss");
  EXPECT_EQ(Reopened(session.RecordsFile()).size(), 1u);
}

// A stream that ends inside a frame (a dropped connection) gives no record from that frame,
// live or from the capture; the next stream's frames are whole again.
TEST(LiveSessionTest, FrameCutByTheEndOfItsStreamMakesNoRecord) {
  TempDir dir;
  FixedTimeSource time;
  Decoder decoder(&time);
  LiveSession session(decoder, nullptr, testing::SessionOptions("tnc", dir.path()));
  const Bytes beacon = testing::Kiss(testing::Beacon(1));
  // All but the closing FEND: long enough for a record, were it taken as whole.
  session.Receive(std::span(beacon).first(beacon.size() - 1));
  session.EndStream();
  EXPECT_EQ(Kinds(session.TakeEvents()), std::vector{LiveEvent::Kind::kFrameCut});
  session.Receive(testing::Kiss(testing::Beacon(2)));
  session.EndStream();  // between frames: nothing is cut
  session.Stop();
  EXPECT_EQ(decoder.RecordCount(), 1);
  EXPECT_EQ(ChannelValue(decoder.Records(1), 0), 2);
  EXPECT_EQ(Reopened(session.RecordsFile()), RecordsOf(decoder.Store()));
}

TEST(LiveSessionTest, FollowedLogIsDecodedAsItIsWithoutCapture) {
  FixedTimeSource time;
  Decoder decoder(&time);
  LiveSession session(decoder, nullptr,
                      testing::SessionOptions("pass.kss", std::nullopt, "/logs/pass.kss"));
  session.Receive(testing::KissLog({loggen::TimestampFrame(1'000'000), testing::Beacon(5)}));
  EXPECT_EQ(session.Capture(), nullptr);
  EXPECT_EQ(session.RecordsFile(), "/logs/pass.kss");
  ASSERT_EQ(decoder.RecordCount(), 1);
  EXPECT_EQ(decoder.Records(1).time.Millis(), 1'000'000);
  EXPECT_EQ(session.Frames(), 1);
}

#ifndef _WIN32

// A capture folder that cannot take the capture for a while, by a real cause.
class Blocker {
 public:
  virtual ~Blocker() = default;
  virtual void Unblock() = 0;
};

// Files cannot grow past 0 bytes: the kernel refuses writes as on a full disk (EFBIG).
class FileSizeLimit final : public Blocker {
 public:
  FileSizeLimit() {
    std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit none = old_;
    none.rlim_cur = 0;
    setrlimit(RLIMIT_FSIZE, &none);
  }
  ~FileSizeLimit() override { Unblock(); }
  void Unblock() override { setrlimit(RLIMIT_FSIZE, &old_); }

 private:
  rlimit old_{};
};

// A small file system of its own, filled up (or made read-only) until unblocked. Needs the
// right to mount; the file size limit stands in where that is missing.
class SmallMount final : public Blocker {
 public:
  SmallMount(const fs::path& folder, bool read_only) : folder_(folder) {
    fs::create_directories(folder);
    if (mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0) return;
    mounted_ = true;
    if (read_only) {
      read_only_ = mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    } else {
      std::ofstream filler(folder / "filler", std::ios::binary);
      const std::string block(4096, 'x');
      while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
      }
    }
  }
  ~SmallMount() override {
    if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
  }
  bool Mounted() const { return mounted_; }
  void Unblock() override {
    if (read_only_) {
      mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT, nullptr);
    } else {
      fs::remove(folder_ / "filler");
    }
  }

 private:
  fs::path folder_;
  bool mounted_ = false;
  bool read_only_ = false;
};

// A folder without write permission, where that stops this user (not root).
class ReadOnlyFolder final : public Blocker {
 public:
  explicit ReadOnlyFolder(const fs::path& folder) : folder_(folder) {
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_write | fs::perms::group_write |
                                fs::perms::others_write,
                    fs::perm_options::remove);
  }
  ~ReadOnlyFolder() override { Unblock(); }
  bool Effective() const { return access(folder_.c_str(), W_OK) != 0; }
  void Unblock() override { fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add); }

 private:
  fs::path folder_;
};

enum class Fault { kFull, kReadOnly, kFileSizeLimit };

std::unique_ptr<Blocker> Block(Fault fault, const fs::path& folder, std::string& how) {
  fs::create_directories(folder);
  if (fault == Fault::kReadOnly) {
    auto ro = std::make_unique<ReadOnlyFolder>(folder);
    how = "folder without write permission";
    if (ro->Effective()) return ro;
    ro->Unblock();
  }
  if (fault != Fault::kFileSizeLimit) {
    auto small = std::make_unique<SmallMount>(folder, fault == Fault::kReadOnly);
    how = fault == Fault::kReadOnly ? "read-only tmpfs" : "full tmpfs";
    if (small->Mounted()) return small;
  }
  how = "file size limit";
  return std::make_unique<FileSizeLimit>();
}

struct FaultCase {
  const char* name;
  Fault fault;
};
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class CaptureFaultTest : public ::testing::TestWithParam<FaultCase> {};

// Reception goes on while the capture cannot be written, says so, keeps the bytes and writes
// them once it can: nothing received is missing from the capture.
TEST_P(CaptureFaultTest, ReceptionGoesOnAndTheCaptureCatchesUp) {
  TempDir dir;
  const fs::path folder = dir / "captures";
  std::string how;
  std::unique_ptr<Blocker> blocker = Block(GetParam().fault, folder, how);
  SCOPED_TRACE(how);
  FixedTimeSource time;
  Decoder decoder(&time);
  LiveSession session(decoder, nullptr, testing::SessionOptions("tnc", folder));
  const Bytes stream = Pass(30, false);
  FeedInPieces(session, time, stream, 3);
  ASSERT_EQ(decoder.RecordCount(), 30);

  std::vector<LiveEvent> events = session.TakeEvents();
  const auto failing = std::find_if(events.begin(), events.end(), [](const LiveEvent& e) {
    return e.kind == LiveEvent::Kind::kCaptureFailing;
  });
  ASSERT_NE(failing, events.end());
  EXPECT_TRUE(failing->error);
  EXPECT_GT(session.Capture()->HeldBytes(), stream.size());  // the stamps come on top

  blocker->Unblock();
  session.Tick(CaptureLog::Clock::now() + std::chrono::seconds(3));
  EXPECT_EQ(Kinds(session.TakeEvents()), std::vector{LiveEvent::Kind::kCaptureWritten});
  EXPECT_EQ(session.Capture()->HeldBytes(), 0u) << session.Capture()->Error().message();
  session.Receive(testing::Kiss(testing::Beacon(99)));
  session.Stop();
  EXPECT_EQ(Reopened(session.RecordsFile()), RecordsOf(decoder.Store()));
}

INSTANTIATE_TEST_SUITE_P(Capture, CaptureFaultTest,
                         ::testing::Values(FaultCase{"Full", Fault::kFull},
                                           FaultCase{"ReadOnly", Fault::kReadOnly},
                                           FaultCase{"FileSizeLimit", Fault::kFileSizeLimit}),
                         [](const auto& info) { return std::string(info.param.name); });

// Records in time order, those of the same time by their values: the logs' records together.
std::vector<Record> Sorted(std::vector<Record> records) {
  std::sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
    return std::tie(a.millis, a.values) < std::tie(b.millis, b.values);
  });
  return records;
}
std::vector<Record> ReopenedTogether(const std::vector<fs::path>& logs) {
  std::vector<Record> all;
  for (const fs::path& log : logs) {
    const std::vector<Record> records = Reopened(log);
    all.insert(all.end(), records.begin(), records.end());
  }
  return Sorted(all);
}

bool HasEvent(const std::vector<LiveEvent>& events, LiveEvent::Kind kind) {
  return std::any_of(events.begin(), events.end(),
                     [&](const LiveEvent& e) { return e.kind == kind; });
}

// The capture's folder goes away mid-session (moved elsewhere, so its first part can be read):
// what follows waits in memory and goes at the end to the first rescue folder that takes it;
// the two files give every beacon once and whole.
TEST(RescueCaptureTest, FolderThatVanishesIsRescuedAtTheEnd) {
  TempDir dir;
  const fs::path folder = dir / "captures";
  fs::create_directories(folder);
  testing::WriteFile(dir / "a file", std::string());
  const std::vector<fs::path> rescue{dir / "a file" / "rescue", dir / "state" / "rescue"};
  FixedTimeSource time;
  Batch batch(&time);
  LiveSession& session =
      batch.StartSession(testing::SessionOptions("tnc", folder, {}, rescue));
  const Bytes stream = Pass(30, false);
  const std::size_t half = stream.size() / 2 + 7;  // inside a frame
  const auto middle = stream.begin() + static_cast<std::ptrdiff_t>(half);
  FeedInPieces(session, time, Bytes(stream.begin(), middle), 5);
  const fs::path capture = session.RecordsFile();
  fs::rename(folder, dir / "moved");
  session.Tick(CaptureLog::Clock::now() + std::chrono::seconds(3));
  FeedInPieces(session, time, Bytes(middle, stream.end()), 6);
  EXPECT_GT(session.Capture()->HeldBytes(), 0u);

  const SessionEnd end = batch.EndSession(false);
  ASSERT_TRUE(end.rescue);
  EXPECT_EQ(end.rescue->parent_path(), rescue[1]);
  EXPECT_EQ(end.rescue->filename(), capture.filename());
  EXPECT_GT(end.rescued_bytes, 0);
  EXPECT_TRUE(end.failures.empty()) << Reason(end.failures.front());
  EXPECT_TRUE(HasEvent(end.events, LiveEvent::Kind::kRescued));
  EXPECT_EQ(batch.RecordCount(), 30);
  EXPECT_EQ(ReopenedTogether({dir / "moved" / capture.filename(), *end.rescue}),
            Sorted(RecordsOf(batch.Store())));
}

// A capture folder that cannot take the capture until unblocked: a path under a file.
class PathUnderFile final : public Blocker {
 public:
  explicit PathUnderFile(const fs::path& folder) : folder_(folder) {
    testing::WriteFile(folder.parent_path(), std::string());
  }
  void Unblock() override {
    fs::remove(folder_.parent_path());
    fs::create_directories(folder_);
  }

 private:
  fs::path folder_;
};

// A capture that fills: held bytes beyond the limit go to the rescue during the session, cut
// between a stamp-and-frame pair and the next; once the disk has room again the capture goes on.
// The capture and the rescue give every beacon once and whole.
TEST(RescueCaptureTest, CaptureThatFillsHoldsNoMoreThanTheLimit) {
  TempDir dir;
  fs::path folder = dir / "captures";
  std::string how;
  std::unique_ptr<Blocker> blocker = Block(Fault::kFull, folder, how);
  if (how == "file size limit") {
    // That limit would stop the rescue too.
    blocker.reset();
    folder = dir / "blocked" / "captures";
    blocker = std::make_unique<PathUnderFile>(folder);
    how = "path under a file";
  }
  SCOPED_TRACE(how);
  constexpr std::size_t kLimit = 4096;
  LiveSession::Options options = testing::SessionOptions("tnc", folder, {}, {dir / "rescue"});
  options.rescue_limit = kLimit;
  FixedTimeSource time;
  Batch batch(&time);
  LiveSession& session = batch.StartSession(options);
  FeedInPieces(session, time, Pass(60, false), 7);
  EXPECT_LE(session.Capture()->HeldBytes(), kLimit + 1024);
  EXPECT_TRUE(HasEvent(session.TakeEvents(), LiveEvent::Kind::kRescued));
  ASSERT_TRUE(session.Capture()->RescuePath());

  blocker->Unblock();
  session.Tick(CaptureLog::Clock::now() + std::chrono::seconds(3));
  EXPECT_EQ(session.Capture()->HeldBytes(), 0u) << session.Capture()->Error().message();
  FeedInPieces(session, time, Pass(5, false), 8);
  const SessionEnd end = batch.EndSession(false);
  EXPECT_TRUE(end.failures.empty()) << Reason(end.failures.front());
  ASSERT_TRUE(end.rescue);
  EXPECT_EQ(end.rescue->parent_path(), dir / "rescue");
  EXPECT_EQ(batch.RecordCount(), 65);
  EXPECT_EQ(ReopenedTogether({end.file, *end.rescue}), Sorted(RecordsOf(batch.Store())));
}

TEST(RescueCaptureTest, MessageNamesTheRescueCapture) {
  EXPECT_EQ(RescueMessage(fs::path("/state/oribi2/rescue/tnc_20261213T143000Z.kss"), 1234),
            "1234 received bytes that could not be captured are in the rescue capture "
            "/state/oribi2/rescue/tnc_20261213T143000Z.kss");
}

#endif

}  // namespace
}  // namespace oribi2
