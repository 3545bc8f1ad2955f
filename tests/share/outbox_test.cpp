// SPDX-License-Identifier: GPL-3.0-or-later
#include "share/outbox.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/test_support.h"

namespace oribi2 {
namespace {

using testing::TempDir;

// Each frame carries 0xC0 and 0xDB, the bytes KISS treats specially, and puts the low byte of
// millis into its bytes.
SharedFrame FrameAt(std::int64_t millis) {
  return {millis, {0x86, 0xA2, static_cast<std::uint8_t>(millis), 0xC0, 0xDB}};
}

// Fails the test with the problem text when Open gives null, but still returns that null.
std::unique_ptr<Outbox> OpenOutbox(const std::filesystem::path& folder) {
  std::string problem;
  auto outbox = Outbox::Open(folder, problem);
  EXPECT_NE(outbox, nullptr) << problem;
  return outbox;
}

TEST(OutboxTest, KeepsWhatWaitsAndWhatWasAcceptedAcrossRuns) {
  TempDir dir;
  {
    auto outbox = OpenOutbox(dir / "server");
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(outbox->Add(FrameAt(i)), Outbox::Added::kWaiting);
    // Each Resolve settles the oldest waiting frame, so frame 1 is accepted and frame 2 refused,
    // leaving 3 and 4.
    ASSERT_TRUE(outbox->Resolve(true));   // 1 accepted
    ASSERT_TRUE(outbox->Resolve(false));  // 2 refused
    ASSERT_TRUE(outbox->Sync());
  }
  // Reopening the same folder must restore both the waiting frames and the memory of accepted
  // ones.
  auto outbox = OpenOutbox(dir / "server");
  ASSERT_EQ(outbox->Waiting().size(), 2u);
  EXPECT_EQ(outbox->Waiting()[0].frame, FrameAt(3));
  EXPECT_EQ(outbox->Waiting()[1].frame, FrameAt(4));
  // Shared again: the accepted one is not sent twice, the waiting ones not queued twice; the
  // refused one is a new attempt.
  EXPECT_EQ(outbox->Add(FrameAt(1)), Outbox::Added::kAlreadyAccepted);
  EXPECT_EQ(outbox->Add(FrameAt(3)), Outbox::Added::kAlreadyWaiting);
  EXPECT_EQ(outbox->Add(FrameAt(2)), Outbox::Added::kWaiting);
  // The same bytes heard at another time are another frame.
  SharedFrame later = FrameAt(1);
  later.millis += 1000;
  EXPECT_EQ(outbox->Add(later), Outbox::Added::kWaiting);
  EXPECT_EQ(outbox->Waiting().size(), 4u);
}

TEST(OutboxTest, RemembersAcceptedFramesAfterItsJournalWasRewritten) {
  TempDir dir;
  // Frame 7 is accepted only in run 0; later runs must still know it after reopening.
  for (int run = 0; run < 3; ++run) {
    auto outbox = OpenOutbox(dir / "server");
    if (run == 0) {
      outbox->Add(FrameAt(7));
      outbox->Resolve(true);
    }
    EXPECT_EQ(outbox->Add(FrameAt(7)), Outbox::Added::kAlreadyAccepted) << "run " << run;
  }
}

TEST(OutboxTest, PassesOverALineTheProgramsEndCutShort) {
  TempDir dir;
  {
    auto outbox = OpenOutbox(dir / "server");
    outbox->Add(FrameAt(1));
    outbox->Add(FrameAt(2));
    outbox->Resolve(true);
  }
  const std::string whole = testing::ReadFile(dir / "server" / "journal");
  {
    // A frame line broken off in its bytes, then a line without its end.
    std::ofstream journal(dir / "server" / "journal", std::ios::app | std::ios::binary);
    // The first line is cut inside its hex bytes and the second has no newline; both must be
    // passed over, leaving only frame 2 waiting.
    journal << "+ 7 3 86A2\n+ 8 4 86A2C0DB";
  }
  auto outbox = OpenOutbox(dir / "server");
  ASSERT_EQ(outbox->Waiting().size(), 1u) << whole;
  EXPECT_EQ(outbox->Waiting()[0].frame, FrameAt(2));
  EXPECT_EQ(outbox->Add(FrameAt(1)), Outbox::Added::kAlreadyAccepted);
}

// Only one Outbox can hold a folder at a time; releasing the first lets a new Open succeed.
TEST(OutboxTest, HasOneHolderAtATime) {
  TempDir dir;
  auto first = OpenOutbox(dir / "server");
  std::string problem;
  EXPECT_EQ(Outbox::Open(dir / "server", problem), nullptr);
  EXPECT_EQ(problem, "in use by another program");
  first.reset();
  EXPECT_NE(Outbox::Open(dir / "server", problem), nullptr) << problem;
}

TEST(OutboxTest, GivesEachServerAFolderOfItsOwn) {
  // The two URLs differ only by a trailing slash, yet they must get different folders.
  const std::filesystem::path a = OutboxFolder("/o", "https://db.satnogs.org/api/telemetry/");
  const std::filesystem::path b = OutboxFolder("/o", "https://db.satnogs.org/api/telemetry");
  EXPECT_NE(a, b);
  EXPECT_EQ(a.parent_path(), "/o");
  // The folder name starts with the URL, with ':', '/' and '.' turned into '-', then '_' and a
  // part that tells the two apart.
  EXPECT_EQ(a.filename().string().rfind("https---db-satnogs-org-api-telemetry-_", 0), 0u) << a;
}

}  // namespace
}  // namespace oribi2
