// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QListWidget>
#include <QMouseEvent>
#include <QTest>
#include <string>

#include "ui/common/fitted_text.h"
#include "ui/common/qt_paths.h"
#include "ui/common/save_dialog.h"
#include "ui/limits/limits_monitor.h"
#include "ui/window/messages_dialog.h"
#include "ui/window/window_commands.h"
#include "ui_test_support.h"

namespace oribi2::testing {
namespace {

// A refusal whose reason comes after a long path, as a limits file in a deep folder gives it.
class MessagesTest : public WindowFixture {
 protected:
  // Three nested folders make the path long enough that the whole refusal cannot fit on the status
  // line; the limits file breaks the rule that red_low is at most yellow_low.
  MessagesTest() {
    std::filesystem::path deep = dir_.path();
    for (const char* part : {"ground-station", "mission-configuration", "limits-for-the-night"}) {
      deep /= part;
    }
    std::filesystem::create_directories(deep);
    bad_ = deep / "bad.toml";
    // The reported place 3:14 is the third line's value: in yellow_low = 4 the 4 is the fourteenth
    // character.
    WriteFile(bad_, std::string("[battery_voltage]\nred_low = 5\nyellow_low = 4\n"));
    window_->show();
  }

  // Null until the list is first opened, and again once a closed list's deferred deletion has run.
  ui::MessagesDialog* OpenMessages() const { return window_->findChild<ui::MessagesDialog*>(); }

  std::filesystem::path bad_;
};

constexpr const char* kReason =
    "red_low 5 must be at most yellow_low 4 (the limits must keep red_low <= yellow_low < "
    "yellow_high <= red_high)";

TEST_F(MessagesTest, ARefusedLimitsFileOpensTheMessagesWithTheWholeReason) {
  EXPECT_EQ(OpenMessages(), nullptr);
  const QString bad = ui::ToQString(bad_);
  // A refused file fails the load, and the refusal goes to the status line and opens the messages
  // list.
  EXPECT_FALSE(window_->Commands().Limits().LoadFile(bad));

  const QString whole = "Limits not loaded: " + bad + ":3:14: battery_voltage: " + kReason;
  ASSERT_EQ(StatusLine()->text(), whole);
  // Longer than the line: the line keeps what the message is about and its reason.
  ASSERT_TRUE(StatusLine()->Elided());
  // DisplayedText is the elided form while text() keeps the whole message.
  const QString shown = StatusLine()->DisplayedText();
  EXPECT_TRUE(shown.startsWith("Limits not loaded: ")) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith("yellow_high <= red_high)")) << shown.toStdString();

  ui::MessagesDialog* messages = OpenMessages();
  ASSERT_NE(messages, nullptr);
  EXPECT_TRUE(messages->isVisible());
  ASSERT_EQ(messages->Lines().size(), 1);
  const QString line = messages->Lines().front();
  // "14:30:05  " and the message whole.
  EXPECT_TRUE(line.endsWith("  " + whole)) << line.toStdString();
  // Eight characters of hours, minutes and seconds, two spaces, then the whole message; the colons
  // at 2 and 5 fix the time's shape.
  EXPECT_EQ(line.size(), 8 + 2 + whole.size());
  EXPECT_EQ(line[2], ':');
  EXPECT_EQ(line[5], ':');
  // Wrapped in the list, never cut.
  const auto* list = Find<QListWidget>(*messages, "MessagesList");
  ASSERT_NE(list, nullptr);
  // With wrapping on, eliding off and no horizontal scroll bar, a long line can only grow
  // downward.
  EXPECT_TRUE(list->wordWrap());
  EXPECT_EQ(list->textElideMode(), Qt::ElideNone);
  EXPECT_EQ(list->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

// Statuses and added messages are kept in order; a progress text shows on the status line but is
// not kept, and only the failed write opens the list.
TEST_F(MessagesTest, EveryStatusIsKeptInOrderAndOnlyFailuresOpenTheList) {
  ui::BatchModel& model = window_->Model();
  model.ShowStatus(QStringLiteral("first"));
  model.ShowProgress(QStringLiteral("tcp:localhost:8001: reconnecting in 4 s"));
  model.AddMessage(QStringLiteral("tcp:localhost:8001: disconnected"));
  // The newest progress text replaced the earlier status on the line, and nothing so far was a
  // failure, so the list stays closed.
  EXPECT_EQ(StatusLine()->text(), "tcp:localhost:8001: reconnecting in 4 s");
  EXPECT_EQ(OpenMessages(), nullptr);
  // A permission error on writing is a failure, which opens the list.
  model.ShowStatus(ui::WriteResultText({dir_ / "out.tlm", std::make_error_code(
                                                               std::errc::permission_denied)}));
  ASSERT_NE(OpenMessages(), nullptr);
  QStringList texts;
  for (const ui::Message& m : model.Messages()) texts.append(m.text);
  EXPECT_EQ(texts, QStringList({"first", "tcp:localhost:8001: disconnected",
                                ui::ShownName(ui::ToQString(dir_ / "out.tlm")) +
                                    ": not written: Permission denied"}));
  EXPECT_EQ(model.Messages().back().kind, ui::MessageKind::kFailure);
  EXPECT_EQ(OpenMessages()->Lines().size(), 3);
  // Shown while open: the list follows the model.
  model.ShowStatus(QStringLiteral("later"));
  EXPECT_TRUE(OpenMessages()->Lines().back().endsWith("  later"));
}

TEST_F(MessagesTest, TheMenuAndAClickOnTheStatusLineOpenTheList) {
  window_->Model().ShowStatus(QStringLiteral("a note"));
  Action("MessagesAction")->trigger();
  ASSERT_NE(OpenMessages(), nullptr);
  EXPECT_EQ(OpenMessages()->Lines().size(), 1);
  OpenMessages()->close();
  // Flushes the deletion that closing posted, so the click below has to create a new list.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(OpenMessages(), nullptr);
  // A left click on the status line opens the list the same way as the menu command.
  QTest::mouseClick(StatusLine(), Qt::LeftButton);
  ASSERT_NE(OpenMessages(), nullptr);
  EXPECT_TRUE(OpenMessages()->isVisible());
}

struct ElisionCase {
  const char* name;
  QString text;
  QString start;  // what the shortened text starts with
  QString end;    // and ends with
};
void PrintTo(const ElisionCase& c, std::ostream* out) { *out << c.name; }

class StatusElisionTest : public ::testing::TestWithParam<ElisionCase> {};

TEST_P(StatusElisionTest, KeepsTheSubjectAndTheReason) {
  const QFontMetrics metrics(QApplication::font());
  // Forty-five n's wide, so the limit scales with the application font.
  const int width = metrics.horizontalAdvance(QString(45, QLatin1Char('n')));
  const QString shown = ui::ElideKeepingReason(GetParam().text, metrics, width);
  EXPECT_LE(metrics.horizontalAdvance(shown), width);
  EXPECT_TRUE(shown.startsWith(GetParam().start)) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith(GetParam().end)) << shown.toStdString();
}

// A text that fits is unchanged; otherwise the subject at the front is kept if the reason still
// fits after it, and else only an ellipsis and the tail remain.
INSTANTIATE_TEST_SUITE_P(
    Texts, StatusElisionTest,
    ::testing::Values(
        ElisionCase{"Fits", "tcp:host:1: connected", "tcp:host:1: connected", "connected"},
        ElisionCase{"PathCutBeforeTheReason",
                    "Limits not loaded: /home/station/very/long/folder/of/limits/bad.toml:3: no",
                    "Limits not loaded: \u2026", "bad.toml:3: no"},
        ElisionCase{"LongSubjectGivesWayToTheReason",
                    "/a/very/long/path/of/a/capture/folder/that/fills/the/line/x.kss: capture "
                    "not written: disk full",
                    "\u2026", "capture not written: disk full"},
        ElisionCase{"NoSubject",
                    "a message without any subject that is far longer than the line it is in",
                    "\u2026", "longer than the line it is in"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace oribi2::testing
