// SPDX-License-Identifier: GPL-3.0-or-later
// The Frames view on a log of awkward frames: its rows and verdicts, the filter, the dump read
// back from the log, the record a frame became, and a log changed since it was decoded.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QTableView>
#include <QTest>
#include <fstream>

#include "loggen/log_generator.h"
#include "support/frames.h"
#include "ui/common/qt_paths.h"
#include "ui/frames/frame_dump.h"
#include "ui/frames/frames_view.h"
#include "ui/window/window_commands.h"
#include "ui_test_support.h"

namespace oribi2::testing {
namespace {

namespace fs = std::filesystem;
using V = FrameVerdict;

// A reception time in milliseconds that StampFrame turns into a stamp frame; the tests only
// compare the frame's bytes and header text, never the time itself.
constexpr std::uint64_t kStampMillis = 1'710'498'060'000;

// Copies the first n bytes of frame; n must not exceed frame.size(). It builds frames that are too
// short or cut off.
Bytes Prefix(const Bytes& frame, std::size_t n) {
  return Bytes(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(n));
}

// A frame of the log as the view must list it.
struct ListedRow {
  // Position in the log of the frame's first byte, the one just after its opening FEND.
  std::int64_t offset;
  // Bytes after unescaping: escape pairs on the wire count once here, and the constructor's `next`
  // adds their extra bytes separately.
  std::int64_t length;
  FrameVerdict verdict;
  // The 1-based record number the frame became, across the whole batch.
  std::int64_t record;  // 0: none
  // Empty when the frame has no readable source address.
  QString source;
};

// The awkward frames of the batch tool's listing in one log: bytes before the first FEND, a
// stamp, escapes, other sources (one longer than the reader keeps), a command, short and
// malformed frames, shared FENDs and a frame cut off by the end of the log.
class FramesViewTest : public WindowFixture {
 protected:
  // Builds the log and, frame by frame, the row the view must show for each one, so offsets follow
  // from the real frame sizes.
  FramesViewTest() {
    // Unescaped beacon length. The counter 0xC0DBC0DB puts FEND and FESC bytes into the frame,
    // which on the wire adds the 4 escape bytes passed to row 3.
    const auto b = static_cast<std::int64_t>(Beacon(1).size());
    const Bytes station = StationFrame("hello");
    const auto s = static_cast<std::int64_t>(station.size());
    const Bytes long_frame = StationFrame(std::string(600, 'x'));
    const auto l = static_cast<std::int64_t>(long_frame.size());
    Bytes bad_escape = Kiss(Beacon(3));
    // Puts an FESC followed by 0x41, which is not one of the two KISS escape codes, 40 bytes into
    // the frame. This makes it malformed, one byte longer and with one escape byte.
    bad_escape.insert(bad_escape.begin() + 40, {0xDB, 0x41});
    // The order here must match the `next` calls below. A lone 0xC0 ends the last beacon's region,
    // so the final 40 bytes open a frame that the end of the log cuts off.
    log_bytes_ = Join({Bytes{0x00, 0x01}, Kiss(StampFrame(kStampMillis)),
                       Kiss(Beacon(0xC0DBC0DB)), Kiss(station), Kiss(long_frame),
                       Kiss({9, 1, 2, 3, 4}), Kiss(Prefix(Beacon(1), 50)), bad_escape,
                       Kiss(Beacon(2)), Bytes{0xC0}, Prefix(Beacon(4), 40)});
    // Each frame starts after the previous one's bytes and its closing FEND (escapes: 4).
    std::int64_t at = 0;
    // `opening` is 1 when the frame has its own opening FEND after the previous closing one, and 0
    // when the previous frame's closing FEND also opens this one. For example, the first three
    // rows land at offsets 0, 0+2+1 = 3 and 3+9+1+1 = 14.
    auto next = [&](std::int64_t length, V verdict, std::int64_t record, const char* source,
                    std::int64_t escapes = 0, std::int64_t opening = 1) {
      at += opening;
      rows_.push_back({at, length, verdict, record, QString::fromLatin1(source)});
      at += length + escapes + 1;
    };
    // The two bytes before the first FEND start at 0 with no opening FEND, and the stamp's Kiss
    // FEND closes them.
    next(2, V::kTooShort, 0, "", 0, 0);
    // Opening 0: the FEND that closed row 1 is this frame's own opening one.
    next(9, V::kStamp, 0, "", 0, 0);
    // Between the stamp's closing FEND and this frame's opening FEND nothing is listed. That gap
    // of zero bytes gives no row.
    next(b, V::kRecord, 1, "ORIBI2", 4);
    next(s, V::kOtherSource, 0, "DL1ABC");
    next(l, V::kOtherSource, 0, "DL1ABC");
    next(5, V::kCommand, 0, "");
    next(50, V::kTooShort, 0, "ORIBI2");
    // The bad escape pair is read as one byte, so the length is b + 1 and there is 1 escape byte.
    next(b + 1, V::kMalformed, 0, "ORIBI2", 1);
    next(b, V::kRecord, 2, "ORIBI2");
    next(40, V::kCutOff, 0, "ORIBI2");
  }

  // Decodes the log as Open does and opens the view from the menu.
  ui::FramesDialog& OpenView() {
    // Writes the log fresh in each test, so a test that changes it cannot affect the next.
    WriteFile(log_, log_bytes_);
    window_->Commands().Open().OpenPaths({ui::ToQString(log_)});
    Settle();
    Action("FramesAction")->trigger();
    // Frames().Dialog() is null until the view has been opened; the tests below rely on that.
    ui::FramesDialog* dialog = window_->Commands().Frames().Dialog();
    EXPECT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    return *dialog;
  }

  // The display text of a cell, read through the model so it works the same with or without a
  // filter.
  static QString Cell(const QTableView& table, int row, int column) {
    return table.model()->index(row, column).data().toString();
  }
  // The row whose verdict and record are given.
  int RowOf(V verdict, std::int64_t record = 0) const {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      if (rows_[i].verdict == verdict && rows_[i].record == record) return static_cast<int>(i);
    }
    return -1;
  }

  // `dir_` comes from WindowFixture; the file name is what the view's log column must show.
  fs::path log_ = dir_ / "awkward.kss";
  Bytes log_bytes_;
  std::vector<ListedRow> rows_;
};

TEST_F(FramesViewTest, ListsEveryFrameWithItsVerdictRecordAndSource) {
  const QTableView& table = OpenView().Table();
  using M = ui::FramesModel;
  // One row per frame, including the bytes before the first FEND and the cut-off tail.
  ASSERT_EQ(table.model()->rowCount(), static_cast<int>(rows_.size()));
  const QStringList header = {"log", "frame", "offset", "length", "verdict", "record", "source"};
  // The header list must have exactly kColumnCount entries; indexing past it would be out of
  // range.
  for (int column = 0; column < M::kColumnCount; ++column) {
    EXPECT_EQ(table.model()->headerData(column, Qt::Horizontal).toString(), header[column]);
  }
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const int r = static_cast<int>(i);
    const ListedRow& want = rows_[i];
    SCOPED_TRACE("frame " + std::to_string(i + 1));
    EXPECT_EQ(Cell(table, r, M::kLog), "awkward.kss");
    // Frame numbers are 1-based positions in the log, not in the table.
    EXPECT_EQ(Cell(table, r, M::kFrame), QString::number(r + 1));
    EXPECT_EQ(Cell(table, r, M::kOffset), QString::number(want.offset));
    EXPECT_EQ(Cell(table, r, M::kLength), QString::number(want.length));
    EXPECT_EQ(Cell(table, r, M::kVerdict), ui::ToQString(std::string(VerdictName(want.verdict))));
    // The record column stays empty for frames with record 0.
    EXPECT_EQ(Cell(table, r, M::kRecord), want.record > 0 ? QString::number(want.record) : "");
    EXPECT_EQ(Cell(table, r, M::kSource), want.source);
  }
  // The status line's counts: command-9 frames go with the stamps.
  EXPECT_EQ(StatusLine()->text(), "1 file(s), 2 records, 6 frames rejected, 2 stamps");
}

// One filter choice and the verdicts of the rows it must leave, in log order.
struct FilterCase {
  const char* name;
  ui::VerdictSet verdicts;
  std::vector<FrameVerdict> shown;  // in order
};
// Lets gtest print the case by its name instead of its bytes.
void PrintTo(const FilterCase& c, std::ostream* out) { *out << c.name; }

class FramesFilterTest : public FramesViewTest,
                         public ::testing::WithParamInterface<FilterCase> {};

TEST_P(FramesFilterTest, ShowsTheFramesOfTheVerdictsChosen) {
  ui::FramesDialog& dialog = OpenView();
  dialog.SetFilter(GetParam().verdicts);
  const QTableView& table = dialog.Table();
  std::vector<std::string> shown;
  for (int r = 0; r < table.model()->rowCount(); ++r) {
    shown.push_back(Cell(table, r, ui::FramesModel::kVerdict).toStdString());
  }
  std::vector<std::string> want;
  for (const FrameVerdict v : GetParam().shown) want.emplace_back(VerdictName(v));
  EXPECT_EQ(shown, want);
  // The count label has two forms: "N frames" when nothing is hidden, "N of M frames" otherwise,
  // with M the total of 10.
  EXPECT_EQ(Find<QLabel>(dialog, "FramesCount")->text(),
            want.size() == rows_.size()
                ? QString("%1 frames").arg(want.size())
                : QString("%1 of %2 frames").arg(want.size()).arg(rows_.size()));
  // Frames numbered in their log whatever the filter.
  if (!want.empty() && GetParam().verdicts == ui::VerdictBit(V::kMalformed)) {
    // The only malformed frame is the 8th in the log. Seeing "8" in the first table row shows that
    // filtering keeps each frame's number in its log.
    EXPECT_EQ(Cell(table, 0, ui::FramesModel::kFrame), "8");
  }
  // Back to every frame.
  dialog.SetFilter(ui::kAllVerdicts);
  EXPECT_EQ(table.model()->rowCount(), static_cast<int>(rows_.size()));
}

// The last lambda names each test after its case, so failures read as
// Verdicts/FramesFilterTest.ShowsTheFramesOfTheVerdictsChosen/Rejected.
INSTANTIATE_TEST_SUITE_P(
    Verdicts, FramesFilterTest,
    ::testing::Values(
        FilterCase{"Rejected",
                   ui::kRejectedVerdicts,
                   {V::kTooShort, V::kOtherSource, V::kOtherSource, V::kTooShort,
                    V::kMalformed, V::kCutOff}},
        FilterCase{"Records", ui::VerdictBit(V::kRecord), {V::kRecord, V::kRecord}},
        FilterCase{"Malformed", ui::VerdictBit(V::kMalformed), {V::kMalformed}},
        FilterCase{"Stamps", ui::VerdictBit(V::kStamp), {V::kStamp}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FramesViewTest, FilterEntriesNameEveryVerdict) {
  ui::FramesDialog& dialog = OpenView();
  // Changing the combo box's index must act on the table just as SetFilter does.
  auto* filter = Find<QComboBox>(dialog, "FramesFilter");
  QStringList entries;
  for (int i = 0; i < filter->count(); ++i) entries.append(filter->itemText(i));
  EXPECT_EQ(entries, QStringList({"All frames", "Rejected frames", "record", "stamp",
                                  "other-source", "command", "cut-off", "too-short",
                                  "malformed"}));
  // Rows 4 and 5, the short and the long DL1ABC frames, are the only other-source rows.
  filter->setCurrentIndex(entries.indexOf("other-source"));
  EXPECT_EQ(dialog.Table().model()->rowCount(), 2);
}

TEST_F(FramesViewTest, DumpsABeaconWithItsHeaderFieldsNamed) {
  ui::FramesDialog& dialog = OpenView();
  // Row 2, frame 3: the first record, whose beacon carries the escaped counter.
  const int row = RowOf(V::kRecord, 1);
  dialog.ChooseRow(row);
  const QString dump = dialog.DumpText();
  const Bytes beacon = Beacon(0xC0DBC0DB);
  // The first line gives the log, the 1-based frame number, the offset, the unescaped length, the
  // verdict and the record number.
  EXPECT_TRUE(dump.startsWith(QString("awkward.kss, frame 3 at offset %1: %2 bytes, record, "
                                      "record 1\n")
                                  .arg(rows_[static_cast<std::size_t>(row)].offset)
                                  .arg(beacon.size())))
      << dump.toStdString();
  // The header as the beacon carries it: its own fields, SSIDs included.
  for (const char* field : {"\nKISS command: 0x00\n", "\nDestination: ", "\nSource: ORIBI2\n",
                            "\nControl: 0x03\n", "\nPID: 0xF0\n"}) {
    EXPECT_TRUE(dump.contains(field)) << field << " in\n" << dump.toStdString();
  }
  // The bytes unescaped: C0 DB C0 DB stands in the dump as itself.
  QString hex;
  // Two lowercase hex digits per byte, with no separators, to compare against the dump's rows.
  for (const std::uint8_t byte : beacon) hex += QString("%1").arg(static_cast<unsigned>(byte), 2, 16, QChar('0'));
  QString dumped;
  for (const QString& line : dump.split('\n')) {
    // Hex rows start with a 4-digit offset followed by two spaces. Checking columns 4 and 5 keeps
    // header lines such as "Source: ORIBI2" out.
    if (line.size() > 6 && line[4] == ' ' && line[5] == ' ') {
      // 48 characters are 16 bytes written as "XX "; removing the spaces joins them into one hex
      // string.
      dumped += line.mid(6, 48).remove(' ');
    }
  }
  EXPECT_EQ(dumped, hex.toUpper());
  // Proves that the escaped bytes were unescaped and not dumped as the FESC pairs on the wire.
  EXPECT_TRUE(hex.toUpper().contains("C0DBC0DB"));
}

TEST_F(FramesViewTest, DumpsOnlyTheBytesTheReaderKeepsOfALongFrame) {
  ui::FramesDialog& dialog = OpenView();
  // Row 4 is the 600-byte DL1ABC frame, longer than the 512 bytes the reader keeps.
  dialog.ChooseRow(4);
  const QString dump = dialog.DumpText();
  EXPECT_TRUE(dump.contains("\nSource: DL1ABC\n")) << dump.toStdString();
  EXPECT_TRUE(dump.contains(QString("Its first 512 bytes, as the reader keeps them:\n")))
      << dump.toStdString();
  // 32 lines of 16 bytes, the last starting at 0x01F0.
  EXPECT_TRUE(dump.contains("\n01F0  ")) << dump.toStdString();
  // 0x0200 = 512 would be a 33rd line, showing bytes the reader dropped.
  EXPECT_FALSE(dump.contains("\n0200  "));
}

TEST(FrameHeaderText, SaysWhatAFrameHoldsInsteadOfAHeader) {
  const Bytes stamp = StampFrame(kStampMillis);
  // Command 9 frames, stamps included, get a note instead of AX.25 addresses.
  EXPECT_EQ(ui::FrameHeaderText(stamp, 9),
            "KISS command: 0x09 (a reception stamp or another command: no AX.25 header)");
  // A frame of only a KISS command byte plus one more byte is too short for any address.
  EXPECT_EQ(ui::FrameHeaderText(Bytes{0x00, 0x01}, 2),
            "KISS command: 0x00\nAX.25 header: too short to read");
  // An empty frame gets its own sentence; its length passed here is 0.
  EXPECT_EQ(ui::FrameHeaderText({}, 0), "No bytes: only an escape stood between its FENDs");
  // An SSID in both addresses, and a frame that ends before its PID.
  Bytes frame = loggen::StationFrame("DL1ABC", 7, "x");
  // 16 bytes are the KISS command byte, two 7-byte addresses and the control byte, so the PID is
  // missing.
  frame.resize(16);
  // Byte 7 is the last byte of the destination address. AX.25 keeps the SSID in bits 1 to 4, so
  // OR-ing in 3 << 1 shows it as "APRS-3".
  frame[7] = static_cast<std::uint8_t>(frame[7] | (3 << 1));
  EXPECT_EQ(ui::FrameHeaderText(frame, 16),
            "KISS command: 0x00\nDestination: APRS-3\nSource: DL1ABC-7\nControl: 0x03");
}

TEST_F(FramesViewTest, ChoosingARecordFrameShowsThatRecord) {
  ui::FramesDialog& dialog = OpenView();
  // Start on record 2 so that a jump to record 1 can be seen.
  window_->SetRecordPosition(2);
  dialog.ChooseRow(RowOf(V::kRecord, 1));
  // Choosing a record frame moves the window to that record.
  EXPECT_EQ(window_->RecordPosition(), 1);
  EXPECT_EQ(RecordPosition()->text(), "#1 / 2");
  // Its counter in the panel: the escaped bytes' value.
  EXPECT_EQ(ValueBox(0)->text(), QString::number(0xC0DBC0DBu));
  // A frame that is no record leaves the record on show.
  dialog.ChooseRow(RowOf(V::kRecord, 2));
  // Record 2's frame moves the window back to 2, so the next check starts from a known position.
  EXPECT_EQ(window_->RecordPosition(), 2);
  dialog.ChooseRow(RowOf(V::kOtherSource));
  // An other-source frame has no record, so the position stays at 2.
  EXPECT_EQ(window_->RecordPosition(), 2);
}

// A way to change the log on disk after it was decoded, with a name for the test output.
struct ChangeCase {
  const char* name;
  // Receives the log path and the bytes that were decoded from it.
  std::function<void(const fs::path&, const Bytes&)> change;
};
void PrintTo(const ChangeCase& c, std::ostream* out) { *out << c.name; }

class ChangedLogTest : public FramesViewTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ChangedLogTest, IsReportedInsteadOfItsBytes) {
  ui::FramesDialog& dialog = OpenView();
  // The change comes after decoding, so the dump must notice it when the row is chosen.
  GetParam().change(log_, log_bytes_);
  dialog.ChooseRow(RowOf(V::kRecord, 1));
  const QString dump = dialog.DumpText();
  // The dump still names the log, and its last line replaces both the header and the hex.
  EXPECT_TRUE(dump.endsWith("awkward.kss: the log has changed since it was decoded; its bytes "
                            "are not shown\n"))
      << dump.toStdString();
  EXPECT_FALSE(dump.contains("Source:"));
  EXPECT_FALSE(dump.contains("0000  "));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangedLogTest,
    ::testing::Values(
        ChangeCase{"ReplacedByAnotherFileOfTheSameSize",
                   [](const fs::path& log, const Bytes& bytes) {
                     // Writes a same-sized file elsewhere and renames it over the log, so size
                     // alone cannot tell the change.
                     const fs::path other = log.string() + ".new";
                     WriteFile(other, Bytes(bytes.size(), 0x20));
                     fs::rename(other, log);
                   }},
        ChangeCase{"Grown",
                   [](const fs::path& log, const Bytes&) {
                     // Appending one byte changes only the size.
                     std::ofstream out(log, std::ios::binary | std::ios::app);
                     out.put('\x00');
                   }},
        ChangeCase{"WrittenAgainInPlace",
                   [](const fs::path& log, const Bytes& bytes) {
                     // Later than the time it had when it was decoded, whatever the clock's
                     // steps.
                     std::fstream out(log, std::ios::binary | std::ios::in | std::ios::out);
                     // Same size and same file, but every byte is now a space.
                     out.write(reinterpret_cast<const char*>(Bytes(bytes.size(), 0x20).data()),
                               static_cast<std::streamsize>(bytes.size()));
                     out.close();
                     // With size and file unchanged, only the modification time tells; it moves 5
                     // s later.
                     fs::last_write_time(log, fs::last_write_time(log) + std::chrono::seconds(5));
                   }},
        ChangeCase{"Removed", [](const fs::path& log, const Bytes&) { fs::remove(log); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Opens the log without the view, so the dialog must come from the click alone.
TEST_F(FramesViewTest, ClickOnTheRejectedCountOpensTheRejectedFrames) {
  WriteFile(log_, log_bytes_);
  window_->Commands().Open().OpenPaths({ui::ToQString(log_)});
  Settle();
  ui::FittedLineEdit* status = StatusLine();
  const QString text = status->DisplayedText();
  ASSERT_TRUE(text.contains("6 frames rejected")) << text.toStdString();
  // Elsewhere on the line: the messages.
  QTest::mouseClick(status, Qt::LeftButton, {}, QPoint(3, status->height() / 2));
  EXPECT_EQ(window_->Commands().Frames().Dialog(), nullptr);
  const QFontMetrics metrics(status->font());
  // The x of the first letter of "frames rejected": the width of the text before it, plus 2 pixels
  // into the line.
  const int x = 2 + metrics.horizontalAdvance(text.left(text.indexOf("frames rejected")));
  QTest::mouseClick(status, Qt::LeftButton, {}, QPoint(x, status->height() / 2));
  ui::FramesDialog* dialog = window_->Commands().Frames().Dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  // Opening from the count preselects the rejected filter, leaving the 6 rejected rows.
  EXPECT_EQ(Find<QComboBox>(*dialog, "FramesFilter")->currentText(), "Rejected frames");
  EXPECT_EQ(dialog->Table().model()->rowCount(), 6);
}

TEST_F(FramesViewTest, ANewBatchEmptiesTheView) {
  ui::FramesDialog& dialog = OpenView();
  const fs::path other = dir_ / "two.kss";
  WriteFile(other, KissLog({Beacon(1), StationFrame()}));
  // two.kss is first, so its 2 frames take rows 0 and 1, and record numbering continues into
  // awkward.kss.
  window_->Commands().Open().OpenPaths({ui::ToQString(other), ui::ToQString(log_)});
  Settle();
  // Both logs, each frame numbered in its own.
  ASSERT_EQ(dialog.Table().model()->rowCount(), static_cast<int>(2 + rows_.size()));
  EXPECT_EQ(Cell(dialog.Table(), 1, ui::FramesModel::kLog), "two.kss");
  EXPECT_EQ(Cell(dialog.Table(), 2, ui::FramesModel::kLog), "awkward.kss");
  EXPECT_EQ(Cell(dialog.Table(), 2, ui::FramesModel::kFrame), "1");
  // awkward.kss's first record becomes batch record 2 because two.kss's beacon is record 1.
  EXPECT_EQ(Cell(dialog.Table(), 2 + RowOf(V::kRecord, 1), ui::FramesModel::kRecord), "2");
  // Row 1 is two.kss's second frame, so the dump must name that log and not the one listed after
  // it.
  dialog.ChooseRow(1);
  EXPECT_TRUE(dialog.DumpText().startsWith("two.kss, frame 2 at offset")) << 
      dialog.DumpText().toStdString();
}

TEST_F(FramesViewTest, GrowsAsFramesArriveLive) {
  const fs::path log = dir_ / "growing.kss";
  WriteFile(log, KissLog({Beacon(1), StationFrame()}));
  // The view is open before live reception starts, so every row must arrive through live updates.
  Action("FramesAction")->trigger();
  ui::FramesDialog* dialog = window_->Commands().Frames().Dialog();
  ASSERT_NE(dialog, nullptr);
  window_->Commands().Live().Start({FollowedPath{log}, {}});
  const auto rows = [&] { return dialog->Table().model()->rowCount(); };
  // The two frames already in the log are listed first.
  ASSERT_TRUE(QTest::qWaitFor([&] { return rows() == 2; }, 5000)) << rows();
  {
    std::ofstream out(log, std::ios::binary | std::ios::app);
    // A second beacon and a frame holding only a command byte, which is too short.
    const Bytes more = Join({Kiss(Beacon(2)), Kiss({0x00})});
    out.write(reinterpret_cast<const char*>(more.data()), static_cast<std::streamsize>(more.size()));
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return rows() == 4; }, 5000)) << rows();
  // The new beacon becomes record 2 of the live batch.
  EXPECT_EQ(Cell(dialog->Table(), 2, ui::FramesModel::kRecord), "2");
  EXPECT_EQ(Cell(dialog->Table(), 3, ui::FramesModel::kVerdict), "too-short");
  dialog->ChooseRow(2);
  // Live rows act like decoded ones: choosing the record moves the window there.
  EXPECT_EQ(window_->RecordPosition(), 2);
  // The window is closed while live reception still follows the log, and Settle lets the queued
  // events run before the test ends.
  window_->close();
  Settle();
}

}  // namespace
}  // namespace oribi2::testing
