// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>
#include <QtTest/QTest>
#include <deque>
#include <functional>
#include <utility>

#include "ui/common/qt_paths.h"
#include "ui/panel/record_view.h"
#include "ui/window/window_commands.h"
#include "ui_test_support.h"

namespace oribi2::testing {
namespace {

using ui::FileChoice;
using Outcome = ui::FileChoice::Outcome;

// Answers the dialog with prepared choices, one per showing.
class FakeDialog : public ui::FileDialog {
 public:
  // Counts every showing, even one with nothing prepared. An empty queue answers as a cancel with
  // no names, so a test that prepares nothing exercises the cancel path.
  FileChoice Choose() override {
    ++shown;
    if (choices.empty()) return {Outcome::kCancelled, {}};
    FileChoice c = choices.front();
    choices.pop_front();
    return c;
  }
  // Consumed front first, one per showing; tests push here before calling OpenLogs.
  std::deque<FileChoice> choices;
  // Lets tests tell whether the dialog was asked at all, e.g. 0 for given or dropped logs and 1
  // when a second Open was refused.
  int shown = 0;
};

// Converts a filesystem path through the project's ToQString; used wherever expected strings are
// built.
QString Q(const std::filesystem::path& p) { return ui::ToQString(p); }

class OpenCommandTest : public WindowFixture {
 protected:
  // Every test of this fixture has the Open command ask dialog_, so no real file dialog appears
  // unless a test installs one itself.
  OpenCommandTest() { Open().SetFileDialog(&dialog_); }
  // The latch outlives the batch it may hold.
  ~OpenCommandTest() override {
    // The latch is released before the worker is finished, so a run still held at a latch point
    // can go on to its end.
    latch_.Release();
    window_->Commands().Worker().Finish();
  }
  // Shortcut to the window's Open command, the object most of these tests drive.
  ui::OpenCommand& Open() { return window_->Commands().Open(); }

  // A log of `beacons` beacons in the test folder.
  std::filesystem::path Log(const std::string& name, std::int64_t beacons) {
    // The first generator maps beacon index i to 500 + i and the second gives 0 for every index,
    // so each beacon's values differ in the first channel only.
    const auto path = dir_ / name;
    WriteBeaconLog(
        path, beacons, [](std::int64_t i) { return static_cast<std::uint16_t>(500 + i); },
        [](std::int64_t) { return std::uint16_t{0}; });
    return path;
  }
  // Several names of the test folder, as the dialog gives them.
  FileChoice Several(const QStringList& names, const QString& folder_suffix = {}) {
    // Builds the dialog's multi-selection form: the folder with native separators, then each name
    // with a NUL before it. For a.kss and b.kss this is folder, NUL, a.kss, NUL, b.kss.
    // folder_suffix lets a test append a trailing separator to the folder.
    QString f = QDir::toNativeSeparators(Q(dir_.path())) + folder_suffix;
    for (const QString& n : names) f += QChar(0) + n;
    // Reported as chosen files whatever the names, so a missing name only shows up when its log is
    // decoded.
    return {Outcome::kFilesChosen, f};
  }

  FakeDialog dialog_;
  // Pauses the decode at a chosen run and point (first frame or run end), so a test can act while
  // a batch is under way.
  RunLatch latch_;
};

// A single chosen path is queued as given. An enabled scroll bar and no override cursor left show
// that the batch ran to its end.
TEST_F(OpenCommandTest, OneChosenFileIsQueuedAndDecoded) {
  const auto log = Log("one.kss", 4);
  dialog_.choices.push_back({Outcome::kFilesChosen, Q(log)});
  Open().OpenLogs();
  Settle();
  EXPECT_EQ(Open().Queue(), QStringList{Q(log)});
  EXPECT_EQ(Open().CurrentFile(), Q(log));
  EXPECT_EQ(decoder_.RecordCount(), 4);
  EXPECT_TRUE(RecordScrollBar()->isEnabled());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "pointer still busy";
}

// Three logs of 3, 2 and 1 beacons give 6 records in all. Each queued path is the folder, one
// native separator and the name.
TEST_F(OpenCommandTest, SeveralFilesOfOneFolderFormOneBatch) {
  Log("a.kss", 3);
  Log("b.kss", 2);
  Log("c.kss", 1);
  dialog_.choices.push_back(Several({"a.kss", "b.kss", "c.kss"}));
  Open().OpenLogs();
  Settle();
  const QString folder = QDir::toNativeSeparators(Q(dir_.path()));
  EXPECT_EQ(Open().Queue(),
            (QStringList{folder + QDir::separator() + "a.kss", folder + QDir::separator() + "b.kss",
                         folder + QDir::separator() + "c.kss"}));
  EXPECT_EQ(decoder_.RecordCount(), 6);
  // c.csv is the table of the last log, and its 7 lines match the batch's 6 records so far plus
  // one line. empty.csv in a later test gives 3 lines for 2 records, the same pattern.
  EXPECT_EQ(ReadCrLfLines(dir_ / "c.csv").size(), 7u);
  // The position counts over the whole batch, so it reads #1 / 6 and not the last file's count.
  EXPECT_EQ(RecordPosition()->text(), "#1 / 6");
  EXPECT_EQ(StatusLine()->text(), "3 file(s), 6 records, 0 frames rejected");
}

// With a separator appended to the folder, the queued entry has two separators in a row and still
// decodes a.kss. The absent x.kss then ends the batch.
TEST_F(OpenCommandTest, AFolderEndingInASeparatorStillGetsOneBeforeEachName) {
  Log("a.kss", 1);
  dialog_.choices.push_back(Several({"a.kss", "x.kss"}, QDir::separator()));
  Open().OpenLogs();
  Settle();
  const QString folder = QDir::toNativeSeparators(Q(dir_.path())) + QDir::separator();
  ASSERT_EQ(Open().Queue().size(), 2);
  EXPECT_EQ(Open().Queue()[0], folder + QDir::separator() + "a.kss");
  EXPECT_EQ(decoder_.RecordCount(), 1) << "the doubled separator still names the file";
}

// Nothing is prepared, so FakeDialog cancels. It is shown once, and no records, scroll position or
// values appear.
TEST_F(OpenCommandTest, CancelOnFirstUseDecodesNothing) {
  Open().OpenLogs();
  Settle();
  EXPECT_EQ(dialog_.shown, 1);
  EXPECT_EQ(decoder_.RecordCount(), 0);
  EXPECT_FALSE(RecordScrollBar()->isEnabled());
  for (int ch = 0; ch < kChannelCount; ++ch) EXPECT_TRUE(ValueBox(ch)->text().isEmpty());
  EXPECT_TRUE(Open().CurrentFile().isEmpty());
}

// After a batch, a cancelled dialog decodes the previous selection again. Because the clock was
// moved on an hour first, a record time equal to the new Now proves a fresh decode. Old records
// are not reused.
TEST_F(OpenCommandTest, CancelAfterABatchDecodesTheSameFilesAgainAsANewBatch) {
  Log("a.kss", 3);
  Log("b.kss", 2);
  dialog_.choices.push_back(Several({"a.kss", "b.kss"}));
  Open().OpenLogs();
  Settle();
  ASSERT_EQ(decoder_.RecordCount(), 5);
  clock_.Advance(std::chrono::seconds(3600));
  Open().OpenLogs();  // cancelled
  Settle();
  EXPECT_EQ(decoder_.RecordCount(), 5);
  EXPECT_EQ(clock_.Text(decoder_.Records(1).time), clock_.Format(clock_.Now())) << "decoded anew";
  EXPECT_TRUE(Open().CurrentFile().endsWith("b.kss"));
}

// A one-file batch runs first so that a queue exists. kTooLong must then show a message, leave
// that queue as it was and leave the window's model with no records.
TEST_F(OpenCommandTest, TooLongASelectionShowsTheMessageAndDecodesNothing) {
  Log("a.kss", 2);
  dialog_.choices.push_back({Outcome::kFilesChosen, Q(dir_ / "a.kss")});
  Open().OpenLogs();
  Settle();
  ASSERT_EQ(decoder_.RecordCount(), 2);

  dialog_.choices.push_back({Outcome::kTooLong, {}});
  QString text, title;
  QMessageBox::Icon icon = QMessageBox::Information;
  int boxes = 0;
  // The message box is modal and would block OpenLogs. A zero-delay timer fires inside its event
  // loop, records text, title and icon, and accepts it.
  QTimer::singleShot(0, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      ++boxes;
      text = box->text();
      title = box->windowTitle();
      icon = box->icon();
      box->accept();
    }
  });
  Open().OpenLogs();
  Settle();
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(text, QString::fromUtf8("Es wurden zu viele Dateien ausgewählt!"));
  EXPECT_EQ(title, "Oribi-2 Telemetry Decoder");
  EXPECT_EQ(icon, QMessageBox::NoIcon);
  EXPECT_EQ(window_->Model().RecordCount(), 0);
  EXPECT_EQ(Open().Queue().size(), 1) << "queue untouched";
}

// A batch of a, missing and c stops at the missing log. a's 3 records stay, c is never decoded so
// no c.csv exists, and the status names the file with its failure.
TEST_F(OpenCommandTest, AFailedRunEndsTheBatchAndSaysWhy) {
  Log("a.kss", 3);
  Log("c.kss", 2);
  dialog_.choices.push_back(Several({"a.kss", "missing.kss", "c.kss"}));
  Open().OpenLogs();
  Settle();
  EXPECT_EQ(decoder_.RecordCount(), 3);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "c.csv"));
  EXPECT_TRUE(Open().CurrentFile().endsWith("missing.kss"));
  EXPECT_TRUE(StatusLine()->text().contains("missing.kss: cannot open: "))
      << StatusLine()->text().toStdString();
  EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "pointer still busy";
}

// Newline and bell characters in names must appear escaped in the status text, and no raw newline
// may reach its text or tool tip.
TEST_F(OpenCommandTest, ControlCharactersInANameAreShownEscaped) {
  dialog_.choices.push_back(Several({"two\nlines.kss", "bell\x07.kss"}));
  Open().OpenLogs();
  Settle();
  const QString status = StatusLine()->text();
  EXPECT_TRUE(status.contains("two\\nlines.kss: cannot open: ")) << status.toStdString();
  EXPECT_FALSE(status.contains(QLatin1Char('\n')));
  EXPECT_FALSE(StatusLine()->toolTip().contains("two\nlines"));
}

// Uses the real Qt dialog. Names typed into its line edit keep their order in the queue, and the
// first missing one ends the batch after the logs before it.
TEST_F(OpenCommandTest, TypedNamesAreQueuedInTheirPlaceAndAMissingOneEndsTheBatch) {
  Log("b.kss", 3);
  Log("c.kss", 2);
  ui::QtFileDialog real(window_.get());
  Open().SetFileDialog(&real);
  struct Case {
    const char* typed;
    qsizetype queued;
    qsizetype missing;  // its place in the queue
    std::int64_t records;
  };
  // First case: b, missing and c give 3 queued, missing at index 1, and b's 3 records. Second
  // case: missing alone gives 1 queued at index 0 and no records.
  for (const Case c :
       {Case{R"("b.kss" "missing.kss" "c.kss")", 3, 1, 3}, Case{"missing.kss", 1, 0, 0}}) {
    SCOPED_TRACE(c.typed);
    bool open_enabled = false;
    // Runs inside the modal dialog's loop that OpenLogs below starts.
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      dialog->setDirectory(Q(dir_.path()));
      // The folder is listed in the background; a user types once its files show.
      auto* model = dialog->findChild<QFileSystemModel*>();
      ASSERT_NE(model, nullptr);
      ASSERT_TRUE(
          QTest::qWaitFor([&] { return model->rowCount(model->index(Q(dir_.path()))) >= 2; }));
      auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
      ASSERT_NE(name, nullptr);
      name->setFocus();
      // Typed as a user types: the dialog picks out the existing names as they appear.
      QTest::keyClicks(name, c.typed);
      QPushButton* open = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open);
      open_enabled = open->isEnabled();
      // A disabled Open button leads to a reject so OpenLogs returns; the assertion after it then
      // fails the case.
      if (open_enabled) {
        open->click();
      } else {
        dialog->reject();
      }
    });
    Open().OpenLogs();
  Settle();
    ASSERT_TRUE(open_enabled);
    ASSERT_EQ(Open().Queue().size(), c.queued);
    const QString missing = Open().Queue()[c.missing];
    EXPECT_TRUE(missing.endsWith("missing.kss")) << missing.toStdString();
    EXPECT_EQ(decoder_.RecordCount(), c.records) << "the logs before it only";
    EXPECT_FALSE(std::filesystem::exists(dir_ / "c.csv"));
    EXPECT_TRUE(StatusLine()->text().startsWith(missing + ": cannot open: "))
        << StatusLine()->text().toStdString();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "pointer still busy";
  }
}

// Relative names are joined to the folder with '/'. Quotes split several names and keep spaces
// inside one. A quoted absolute path is kept as it is. Blank input or empty quotes give no names.
TEST(TypedNamesTest, AreNamesInTheFolderUnlessTheyHaveOneOfTheirOwn) {
  const QString folder = QDir::tempPath() + "/logs";
  const QString elsewhere = QDir::tempPath() + "/other/x.kss";
  struct Case {
    QString typed;
    QStringList names;
  };
  const Case cases[] = {
      {"a.kss", {folder + "/a.kss"}},
      {"pass 1.kss", {folder + "/pass 1.kss"}},
      {R"("b.kss" "missing.kss" "c d.kss")",
       {folder + "/b.kss", folder + "/missing.kss", folder + "/c d.kss"}},
      {'"' + elsewhere + R"(" "sub/y.kss")", {elsewhere, folder + "/sub/y.kss"}},
      {"   ", {}},
      {R"("" "")", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ui::TypedNames(c.typed, folder), c.names) << c.typed.toStdString();
  }
}

// a.csv and b.csv are made folders so that writing each table fails. Both logs still decode,
// giving 5 records. The tool tip lists the summary, then each log's line followed by its table
// failure.
TEST_F(OpenCommandTest, EveryFailureOfABatchCanBeRead) {
  Log("a.kss", 2);
  Log("b.kss", 3);
  // Their tables cannot be written: each run goes on past its failure, so the batch does too.
  std::filesystem::create_directory(dir_ / "a.csv");
  std::filesystem::create_directory(dir_ / "b.csv");
  dialog_.choices.push_back(Several({"a.kss", "b.kss"}));
  Open().OpenLogs();
  Settle();
  ASSERT_EQ(decoder_.RecordCount(), 5);
  const QString a_table = Q(dir_ / "a.csv") + ": ";
  const QString b_table = Q(dir_ / "b.csv") + ": ";
  EXPECT_TRUE(StatusLine()->text().startsWith(b_table)) << "the latest failure";
  const QStringList lines = StatusLine()->toolTip().split('\n');
  // chopped(5) drops "a.kss" from the first queued path, leaving the folder with its trailing
  // separator.
  const QString folder = Open().Queue()[0].chopped(5);
  const QStringList expected_start{"2 file(s), 5 records, 0 frames rejected",
                                   folder + "a.kss: 2 records, 0 frames rejected", a_table,
                                   folder + "b.kss: 3 records, 0 frames rejected", b_table};
  ASSERT_EQ(lines.size(), expected_start.size()) << StatusLine()->toolTip().toStdString();
  // Only the start of each line is compared, so the system's wording of each failure is not fixed.
  for (qsizetype i = 0; i < lines.size(); ++i) {
    EXPECT_TRUE(lines[i].startsWith(expected_start[i])) << lines[i].toStdString();
  }
}

// The tool tip is the summary line followed by one line per log, joined by newlines.
TEST_F(OpenCommandTest, ABatchWithoutFailuresShowsItsSummaryAndEachLog) {
  Log("a.kss", 2);
  Log("b.kss", 1);
  dialog_.choices.push_back(Several({"a.kss", "b.kss"}));
  Open().OpenLogs();
  Settle();
  const QString folder = Open().Queue()[0].chopped(5);
  EXPECT_EQ(StatusLine()->text(), "2 file(s), 3 records, 0 frames rejected");
  EXPECT_EQ(StatusLine()->toolTip(), "2 file(s), 3 records, 0 frames rejected\n" + folder +
                                         "a.kss: 2 records, 0 frames rejected\n" + folder +
                                         "b.kss: 1 records, 0 frames rejected");
}

// An empty log yields no records without ending the batch: 2 + 0 + 1 = 3 records, and the empty
// log still gets its table.
TEST_F(OpenCommandTest, AFileWithoutBeaconsIsNoFailure) {
  Log("a.kss", 2);
  WriteFile(dir_ / "empty.kss", std::string());
  Log("c.kss", 1);
  dialog_.choices.push_back(Several({"a.kss", "empty.kss", "c.kss"}));
  Open().OpenLogs();
  Settle();
  EXPECT_EQ(decoder_.RecordCount(), 3);
  EXPECT_EQ(ReadCrLfLines(dir_ / "empty.csv").size(), 3u);
}

// The latch pauses the first run at its first frame. A second OpenLogs during that pause only
// reports that a batch is running and never asks the dialog again.
TEST_F(OpenCommandTest, OpenDuringABatchStartsNothing) {
  const auto log = Log("a.kss", 20);
  latch_.HoldAt(1, RunLatch::At::kFirstFrame);
  decoder_.AddRunListener(&latch_);
  dialog_.choices.push_back({Outcome::kFilesChosen, Q(log)});
  Open().OpenLogs();
  latch_.WaitUntilHeld();
  QCoreApplication::processEvents();
  Open().OpenLogs();
  const QString status_during_batch = StatusLine()->text();
  latch_.Release();
  Settle();
  EXPECT_EQ(dialog_.shown, 1);
  EXPECT_EQ(decoder_.RecordCount(), 20);
  EXPECT_TRUE(status_during_batch.startsWith("A batch is being decoded"))
      << status_during_batch.toStdString();
}

// While the run is held at its first frame the override cursor is the wait cursor; once the batch
// ends none is left.
TEST_F(OpenCommandTest, ThePointerIsBusyWhileAFileIsDecoded) {
  const auto log = Log("a.kss", 3);
  latch_.HoldAt(1, RunLatch::At::kFirstFrame);
  decoder_.AddRunListener(&latch_);
  dialog_.choices.push_back({Outcome::kFilesChosen, Q(log)});
  Open().OpenLogs();
  latch_.WaitUntilHeld();
  QCoreApplication::processEvents();
  const QCursor* during = QApplication::overrideCursor();
  EXPECT_TRUE(during != nullptr && during->shape() == Qt::WaitCursor);
  latch_.Release();
  Settle();
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Exit during b's run lets a keep its finished table, while b, cut short, leaves no b.csv and
// fewer than 3 + 50 records.
TEST_F(OpenCommandTest, ExitDuringABatchLeavesTheFileBeingReadWithoutATable) {
  Log("a.kss", 3);
  Log("b.kss", 50);
  dialog_.choices.push_back(Several({"a.kss", "b.kss"}));
  // Exit in the middle of the second file.
  latch_.HoldAt(2, RunLatch::At::kFirstFrame);
  decoder_.AddRunListener(&latch_);
  Open().OpenLogs();
  latch_.WaitUntilHeld();
  QCoreApplication::processEvents();
  Action("ExitAction")->trigger();
  latch_.Release();
  Settle();
  EXPECT_TRUE(std::filesystem::exists(dir_ / "a.csv"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "b.csv"));
  EXPECT_LT(decoder_.RecordCount(), 53);
  // Exit told the application to end; a short event loop of its own clears that again.
  QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
  QCoreApplication::exec();
}

// Held at the end of the first run, exit must stop the batch before b starts, leaving only a's 2
// records and a.csv.
TEST_F(OpenCommandTest, ExitBetweenTwoFilesStartsNoFurtherFile) {
  Log("a.kss", 2);
  Log("b.kss", 2);
  Log("c.kss", 2);
  // Exit clicked as the first run ends, handled before the next file starts.
  latch_.HoldAt(1, RunLatch::At::kRunEnd);
  decoder_.AddRunListener(&latch_);
  dialog_.choices.push_back(Several({"a.kss", "b.kss", "c.kss"}));
  Open().OpenLogs();
  latch_.WaitUntilHeld();
  QCoreApplication::processEvents();
  Action("ExitAction")->trigger();
  latch_.Release();
  Settle();
  EXPECT_TRUE(std::filesystem::exists(dir_ / "a.csv"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "b.csv"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "c.csv"));
  EXPECT_EQ(decoder_.RecordCount(), 2);
  QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
  QCoreApplication::exec();
}

// A status set by another command while the batch runs must not be replaced by the batch's summary
// when it ends.
TEST_F(OpenCommandTest, WhatAnotherCommandReportsDuringABatchStaysOnShow) {
  const auto log = Log("a.kss", 3);
  latch_.HoldAt(1, RunLatch::At::kFirstFrame);
  decoder_.AddRunListener(&latch_);
  dialog_.choices.push_back({Outcome::kFilesChosen, Q(log)});
  Open().OpenLogs();
  latch_.WaitUntilHeld();
  QCoreApplication::processEvents();
  window_->ShowStatus("a.tlm: not written: reason");
  latch_.Release();
  Settle();
  EXPECT_EQ(StatusLine()->text(), "a.tlm: not written: reason");
}

// A selection whose NUL-joined form is exactly kNameBufferSize still counts as chosen, and one
// character more is kTooLong. An empty list is a cancel.
TEST(ChoiceFromPathsTest, SelectionsAreTooLongBeyondTheNameBuffer) {
  const QString folder = QDir::toNativeSeparators(QDir::tempPath());
  // Folder, NUL, names each with a NUL, and the final NUL: exactly the buffer is still fine.
  const auto names_taking = [&](int total) {
    const int fixed = static_cast<int>(folder.size()) + 1 + 1;  // folder + NUL, final NUL
    const int name_len = total - fixed - 1 - 2;                 // second name "b" + NUL
    return QStringList{folder + "/" + QString(name_len, 'a'), folder + "/b"};
  };
  EXPECT_EQ(ui::ChoiceFromPaths(names_taking(ui::kNameBufferSize)).outcome, Outcome::kFilesChosen);
  EXPECT_EQ(ui::ChoiceFromPaths(names_taking(ui::kNameBufferSize + 1)).outcome, Outcome::kTooLong);
  EXPECT_EQ(ui::ChoiceFromPaths({}).outcome, Outcome::kCancelled);
  // Typed names from two folders: their common folder, and names below it.
  const QString base = QDir::tempPath();
  const FileChoice spread = ui::ChoiceFromPaths({base + "/p/x.kss", base + "/q/y.kss"});
  EXPECT_EQ(spread.names, QDir::toNativeSeparators(base) + QChar(0) +
                              QDir::toNativeSeparators("p/x.kss") + QChar(0) +
                              QDir::toNativeSeparators("q/y.kss"));
  // A single path comes back as that path in native separators, with no folder and NUL split.
  const FileChoice one = ui::ChoiceFromPaths({folder + "/x.kss"});
  EXPECT_EQ(one.names, QDir::toNativeSeparators(folder + "/x.kss"));
}

// Files dropped on the window, as the desktop hands them over.
void Drop(QWidget* window, const QList<QUrl>& urls) {
  // The enter event must be accepted for the window to take the drop, so that is asserted before
  // the drop event is sent.
  QMimeData data;
  data.setUrls(urls);
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &enter);
  ASSERT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &drop);
}

// Local file URLs, in the order of the paths given.
QList<QUrl> Urls(const std::vector<std::filesystem::path>& paths) {
  QList<QUrl> urls;
  for (const auto& path : paths) urls.append(QUrl::fromLocalFile(Q(path)));
  return urls;
}

// For arguments, a drop on the window and a drop on the chart, the batch starts only once events
// are processed. No dialog shows, and both logs decode to 5 records.
TEST_F(OpenCommandTest, LogsGivenOrDroppedAreDecodedAsOneBatchOnceTheWindowRuns) {
  const auto a = Log("a.kss", 2);
  const auto b = Log("b.kss", 3);
  const struct {
    const char* how;
    std::function<void()> give;
  } cases[] = {
      {"arguments",
       [&] {
         window_->OpenLogsSoon({Q(a), Q(b)});
       }},
      {"drop",
       [&] {
         Drop(window_.get(), Urls({a, b}));
       }},
      {"drop on the chart",
       [&] {
         Drop(Chart()->viewport(), Urls({a, b}));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    // StartBatch brings the record count back to 0 before each case, and removing b.csv lets the
    // last check prove that this case wrote it.
    decoder_.StartBatch();
    std::filesystem::remove(dir_ / "b.csv");
    c.give();
    // Nothing yet: the batch starts when the window's events are next processed.
    EXPECT_EQ(decoder_.RecordCount(), 0);
    QCoreApplication::processEvents();
    Settle();
    EXPECT_EQ(dialog_.shown, 0);
    EXPECT_EQ(decoder_.RecordCount(), 5);
    EXPECT_EQ(Open().Queue().size(), 2);
    EXPECT_EQ(Open().CurrentFile(), QDir::toNativeSeparators(Q(b)));
    EXPECT_EQ(StatusLine()->text(), "2 file(s), 5 records, 0 frames rejected");
    EXPECT_EQ(RecordPosition()->text(), "#1 / 5");
    EXPECT_TRUE(std::filesystem::exists(dir_ / "b.csv"));
  }
}

// 100 paths joined by NUL exceed the name buffer. Given as arguments they must still form one
// batch without the too-long message. Any modal box is counted and closed so the test cannot hang.
TEST_F(OpenCommandTest, AHundredLogsGivenAsArgumentsDecodeAsOneBatch) {
  QStringList paths;
  for (int i = 0; i < 100; ++i) {
    const QString name = QStringLiteral("station_north_pass_%1.kss").arg(i, 3, 10, QChar('0'));
    paths.append(Q(Log(name.toStdString(), 1)));
  }
  ASSERT_GT(paths.join(QChar(0)).size(), ui::kNameBufferSize);
  int boxes = 0;
  // A message box would wait for a click: one that shows is counted and closed.
  QTimer::singleShot(0, [&] {
    if (QWidget* box = QApplication::activeModalWidget()) {
      ++boxes;
      box->close();
    }
  });
  window_->OpenLogsSoon(paths);
  QCoreApplication::processEvents();
  Settle();
  EXPECT_EQ(boxes, 0);
  EXPECT_EQ(Open().Queue().size(), 100);
  EXPECT_EQ(decoder_.RecordCount(), 100);
  EXPECT_EQ(StatusLine()->text(), "100 file(s), 100 records, 0 frames rejected");
}

// Given paths are cleaned ("./", "sub/.." and doubled separators go) and kept whole rather than
// split under a common folder. The missing b then ends the batch after a's 2 records.
TEST_F(OpenCommandTest, GivenLogsKeepTheirOwnCleanPathsWhateverFolderTheyLieIn) {
  const auto a = Log("a.kss", 2);
  // Under another top folder than the test folder: their common folder would be the root.
  const QString elsewhere = QDir::toNativeSeparators(QStringLiteral("/no-such-top-folder/b.kss"));
  window_->OpenLogsSoon({Q(dir_.path()) + "/./sub/../a.kss", "/no-such-top-folder//b.kss"});
  QCoreApplication::processEvents();
  Settle();
  EXPECT_EQ(Open().Queue(), (QStringList{QDir::toNativeSeparators(Q(a)), elsewhere}));
  EXPECT_EQ(decoder_.RecordCount(), 2);
  EXPECT_TRUE(StatusLine()->text().startsWith(elsewhere + ": cannot open: "))
      << StatusLine()->text().toStdString();
}

// A second window reads what the first batch left. Its dialog starts in the folder of the last log
// given, a. Its recent menu names the batch by its first log, b, plus a count of the rest, and
// reopening it queues both in the same order.
TEST_F(OpenCommandTest, TheOpenDialogStartsInTheFolderOfTheLastLogsAndFileHasTheRecentBatches) {
  std::filesystem::create_directory(dir_ / "pass folder");
  const auto a = Log("pass folder/a.kss", 2);
  const auto b = Log("b.kss", 1);
  window_->OpenLogsSoon({Q(b), Q(a)});
  QCoreApplication::processEvents();
  Settle();
  ASSERT_EQ(decoder_.RecordCount(), 3);

  // A window of a later start.
  LogDecoder later_decoder(&clock_);
  ui::MainWindow later(later_decoder);
  ui::QtFileDialog real(&later);
  later.Commands().Open().SetFileDialog(&real);
  QString start;
  QTimer::singleShot(0, [&] {
    if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
      start = dialog->directory().absolutePath();
      dialog->reject();
    }
  });
  later.Commands().Open().OpenLogs();
  EXPECT_EQ(start, Q(dir_ / "pass folder"));

  auto* recent = Find<QMenu>(later, "RecentMenu");
  ASSERT_NE(recent, nullptr);
  // The entries are looked up only after aboutToShow is emitted, as when the menu opens.
  emit recent->aboutToShow();
  auto* newest = later.findChild<QAction*>("RecentBatch(0)");
  ASSERT_NE(newest, nullptr);
  EXPECT_EQ(newest->text(), "&1 " + QDir::toNativeSeparators(Q(b)) + " and 1 more");
  newest->trigger();
  QCoreApplication::processEvents();
  oribi2::testing::Settle(later.Commands().Worker());
  EXPECT_EQ(later_decoder.RecordCount(), 3);
  EXPECT_EQ(later.Commands().Open().Queue(),
            (QStringList{QDir::toNativeSeparators(Q(b)), QDir::toNativeSeparators(Q(a))}));
}

// A total of 0 gives no share. The share is rounded down, so 999,999,999,999 of 1,000,000,000,000
// is 99%. Only a fully read log shows 100%.
TEST(ProgressTextTest, NamesTheLogAndTheShareOfItRead) {
  EXPECT_EQ(ui::ProgressText(1, 3, 0, 0), "Decoding log 1 of 3");
  EXPECT_EQ(ui::ProgressText(2, 5, 37, 100), "Decoding log 2 of 5: 37% read");
  EXPECT_EQ(ui::ProgressText(1, 1, 999'999'999'999, 1'000'000'000'000),
            "Decoding log 1 of 1: 99% read");
  EXPECT_EQ(ui::ProgressText(1, 1, 7, 7), "Decoding log 1 of 1: 100% read");
}

// Built from parts without a window. 3 + 40 beacons give 43 records, and the view's status history
// is checked for progress from both logs.
TEST(OpenCommandProgressTest, TheStatusLineFollowsTheDecodeAndEndsWithTheSummary) {
  TempDir dir;
  FixedTimeSource clock;
  LogDecoder decoder(&clock);
  TestView view;
  ui::BatchModel model(decoder);
  view.Watch(model);
  ui::RecordView panel(model, view);
  ui::BatchWorker worker;
  ui::OpenCommand open(model, view, decoder, worker, nullptr);
  decoder.AddRunListener(&open);
  // An interval of 0 lets the progress updates through, so at least 40 are expected across the two
  // logs.
  open.SetProgressInterval(0);
  const auto beacon = [](std::int64_t i) { return static_cast<std::uint16_t>(i); };
  WriteBeaconLog(dir / "a.kss", 3, beacon, beacon);
  WriteBeaconLog(dir / "b.kss", 40, beacon, beacon);
  open.OpenPaths({Q(dir / "a.kss"), Q(dir / "b.kss")});
  Settle(worker);
  QStringList progress = view.statuses.filter("Decoding log");
  ASSERT_GE(progress.size(), 40);
  EXPECT_TRUE(progress.front().startsWith("Decoding log 1 of 2: "))
      << progress.front().toStdString();
  EXPECT_TRUE(progress.contains("Decoding log 1 of 2: 100% read"));
  EXPECT_EQ(progress.back(), "Decoding log 2 of 2: 100% read");
  EXPECT_EQ(view.status, "2 file(s), 43 records, 0 frames rejected");
  EXPECT_TRUE(view.names_shown);
}

// A missing first log given as an argument ends the batch before a is read, just as a missing log
// chosen in the dialog does.
TEST_F(OpenCommandTest, AGivenLogThatCannotBeReadEndsTheBatchAsFromOpen) {
  const auto a = Log("a.kss", 2);
  window_->OpenLogsSoon({Q(dir_ / "missing.kss"), Q(a)});
  QCoreApplication::processEvents();
  Settle();
  EXPECT_EQ(decoder_.RecordCount(), 0);
  EXPECT_EQ(Open().CurrentFile(), QDir::toNativeSeparators(Q(dir_ / "missing.kss")));
  EXPECT_TRUE(StatusLine()->text().contains("missing.kss")) << StatusLine()->text().toStdString();
}

// During a batch a drop is refused with the busy message and changes neither queue nor records.
// Afterwards a folder, a folder among files, or a non-local URL is refused as not a file, and
// nothing is decoded.
TEST_F(OpenCommandTest, ADropDuringABatchOrOfAFolderIsRefused) {
  const auto log = Log("a.kss", 20);
  const auto other = Log("b.kss", 4);
  latch_.HoldAt(1, RunLatch::At::kFirstFrame);
  decoder_.AddRunListener(&latch_);
  dialog_.choices.push_back({Outcome::kFilesChosen, Q(log)});
  Open().OpenLogs();
  latch_.WaitUntilHeld();
  QCoreApplication::processEvents();
  Drop(window_.get(), Urls({other}));
  const QString status_during_batch = StatusLine()->text();
  latch_.Release();
  Settle();
  QCoreApplication::processEvents();
  EXPECT_EQ(decoder_.RecordCount(), 20);
  EXPECT_EQ(Open().Queue(), QStringList{QDir::toNativeSeparators(Q(log))});
  EXPECT_EQ(status_during_batch, "A batch is being decoded: Open is not available until it ends");

  std::filesystem::create_directory(dir_ / "folder");
  const struct {
    QList<QUrl> urls;
    QString status;
  } refused[] = {
      {Urls({dir_ / "folder"}),
       QDir::toNativeSeparators(Q(dir_ / "folder")) + ": not opened: not a file"},
      {Urls({other, dir_ / "folder"}),
       QDir::toNativeSeparators(Q(dir_ / "folder")) + ": not opened: not a file"},
      {{QUrl("https://example.org/pass.kss")},
       "https://example.org/pass.kss: not opened: not a file"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.status.toStdString());
    Drop(window_.get(), r.urls);
    QCoreApplication::processEvents();
    EXPECT_EQ(StatusLine()->text(), r.status);
    EXPECT_EQ(decoder_.RecordCount(), 20);
  }
}

}  // namespace
}  // namespace oribi2::testing
