// SPDX-License-Identifier: GPL-3.0-or-later
// Live reception in the window, through real loopback sockets, a pseudo-terminal pair and real
// files.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <chrono>
#include <fstream>

#include "decoding/channel_values.h"
#include "ui/live/live_dialog.h"
#include "ui/live/live_receiver.h"
#include "ui/panel/value_mark.h"
#include "ui/window/window_commands.h"
#include "support/pseudo_terminal.h"
#include "ui/live/live_fixture.h"
#include "ui_test_support.h"

namespace oribi2::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Walks one TCP session from connect to Stop, then decodes the capture again to show that the
// records, their reception times and the table written at Stop all survive.
TEST_F(LiveReceiverTest, PanelFollowsTheNewestUntilSteppedBackAndStopWritesTheTable) {
  window_->show();
  TncServer tnc;
  StartTcp(tnc.Port());
  ASSERT_TRUE(tnc.Accept());
  ASSERT_TRUE(WaitForStatus(QStringLiteral("127.0.0.1:%1: connected; 0 beacons, 0 frames; no beacon yet")
                                .arg(tnc.Port())))
      << StatusLine()->text().toStdString();
  // While a session runs, a second one cannot be started and Stop is offered; after Stop below,
  // the two actions swap back.
  EXPECT_FALSE(Action("ReceiveLiveAction")->isEnabled());
  EXPECT_TRUE(Action("StopReceivingAction")->isEnabled());

  // Each beacon a second after the one before: the records keep their reception times.
  auto send = [&](std::uint32_t n) {
    // Advancing the fixture's clock before each send gives every record its own reception time,
    // which the reopened capture must reproduce.
    clock_.Advance(1s);
    tnc.Send(Kiss(Beacon(n)));
    // An ASSERT inside this lambda returns only from the lambda, so a timeout is recorded as a
    // failure but the loop goes on.
    ASSERT_TRUE(WaitForRecords(n));
  };
  for (std::uint32_t n = 1; n <= 3; ++n) {
    send(n);
    // While following, the panel jumps to each new record: after beacon n the first box shows n
    // and the position reads "#n / n".
    EXPECT_EQ(Shown(0), QString::number(n));
    EXPECT_EQ(RecordPosition()->text(), QStringLiteral("#%1 / %1").arg(n));
  }
  // Another station's frame is a frame, not a beacon.
  tnc.Send(Kiss(StationFrame()));
  // The other station's frame raises the frame count to 4 and leaves the beacon count at 3; only
  // the start of the status is matched because the time of the last beacon follows it.
  ASSERT_TRUE(WaitForStatus(QStringLiteral("3 beacons, 4 frames; last beacon ")));

  // Stepped back: the panel stays on the record chosen while the count grows.
  RecordScrollBar()->setValue(2);
  EXPECT_EQ(Shown(0), "2");
  send(4);
  EXPECT_EQ(Shown(0), "2");
  EXPECT_EQ(RecordPosition()->text(), "#2 / 4");
  EXPECT_EQ(RecordScrollBar()->maximum(), 4);
  // End follows again.
  QTest::keyClick(RecordScrollBar(), Qt::Key_End);
  EXPECT_EQ(Shown(0), "4");
  send(5);
  EXPECT_EQ(Shown(0), "5");
  EXPECT_EQ(RecordPosition()->text(), "#5 / 5");
  // The chart catches up within its redraw interval.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Chart()->RowCount() == 5; }, 2000));
  EXPECT_EQ(Chart()->Value(5), ChannelValue(decoder_.Records(5), channel::kBatteryVoltage));

  // A batch cannot start under the session, whichever way it is asked for.
  const fs::path log = dir_ / "other.kss";
  WriteFile(log, std::string(10, '\0'));
  window_->Commands().Open().OpenPaths({ToQ(log)});
  EXPECT_EQ(StatusLine()->text(), "Receiving live: Open is not available until Stop Receiving");
  // The refused open leaves the five live records in place.
  EXPECT_EQ(decoder_.RecordCount(), 5);

  // The TLM report works on the live record on show, named after the capture.
  window_->Commands().Files().WriteReportFile();
  // The report is written asynchronously, so the status is only checked after Settle.
  Settle();
  EXPECT_TRUE(StatusLine()->text().endsWith(" written")) << StatusLine()->text().toStdString();

  std::vector<TelemetryRecord> live;
  for (std::int64_t i = 1; i <= 5; ++i) live.push_back(decoder_.Records(i));
  const fs::path capture = Live().RecordsFile();
  EXPECT_EQ(capture.parent_path(), captures_);
  // rfind with position 0 is a prefix test: the file name must start with the host and port, dots
  // and colon turned into dashes, then an underscore.
  EXPECT_EQ(capture.filename().string().rfind("127-0-0-1-" + std::to_string(tnc.Port()) + "_", 0),
            0u);
  ASSERT_TRUE(Live().Stop());
  EXPECT_FALSE(Live().Receiving());
  Settle();
  EXPECT_TRUE(Action("ReceiveLiveAction")->isEnabled());
  EXPECT_FALSE(Action("StopReceivingAction")->isEnabled());
  // Six frames are the five beacons plus the other station's frame; the table sits next to the
  // capture with the .csv extension.
  EXPECT_EQ(StatusLine()->text(),
            ToQ(capture) + QStringLiteral(": 5 records, 6 frames received; table written"));
  EXPECT_TRUE(StatusLine()->toolTip().contains(": records 1 to 5")) << StatusLine()->toolTip().toStdString();
  fs::path table = capture;
  table.replace_extension(".csv");
  const std::string written = ReadFile(table);

  // The capture opened later: the same records with the same times, and the same table.
  FixedTimeSource later(TimePoint(std::chrono::seconds(1900000000)));
  LogDecoder reopened(&later);
  reopened.StartBatch();
  ASSERT_TRUE(reopened.DecodeLogFile(capture));
  ASSERT_EQ(reopened.RecordCount(), 5);
  for (std::int64_t i = 1; i <= 5; ++i) {
    SCOPED_TRACE(i);
    const TelemetryRecord& r = reopened.Records(i);
    EXPECT_EQ(r.time, live[static_cast<std::size_t>(i - 1)].time);
    EXPECT_EQ(r.sample, live[static_cast<std::size_t>(i - 1)].sample);
  }
  // Without times that differ, the equality checks above would also pass if every record had the
  // same time.
  EXPECT_NE(live[0].time, live[4].time);
  EXPECT_EQ(ReadFile(table), written);
  // Open's cancelled dialog, or the recent batches, give the capture again.
  EXPECT_EQ(window_->Commands().Open().Queue(), QStringList{ToQ(capture)});
}

// The limits make tickcount_hi yellow above 1 and red above 2, so beacons 1, 2 and 3 give no mark,
// yellow and red: record 2 is the first yellow and record 3 the only red.
TEST_F(LiveReceiverTest, ABeaconBeyondARedLimitIsNamedAsItArrives) {
  WriteFile(dir_ / "limits.toml", std::string("[tickcount_hi]\nyellow_high = 1\nred_high = 2\n"));
  ASSERT_TRUE(window_->Commands().Limits().LoadFile(ToQ(dir_ / "limits.toml")));
  TncServer tnc;
  StartTcp(tnc.Port());
  ASSERT_TRUE(tnc.Accept());
  for (std::uint32_t n = 1; n <= 2; ++n) {
    tnc.Send(Kiss(Beacon(n)));
    ASSERT_TRUE(WaitForRecords(n));
  }
  // Record 2 is beyond the yellow limit only, which must not be announced as an alarm.
  EXPECT_FALSE(StatusLine()->text().contains("red limit")) << "yellow is no alarm";
  tnc.Send(Kiss(Beacon(3)));
  ASSERT_TRUE(WaitForRecords(3));
  EXPECT_EQ(StatusLine()->text(), "Record 3 beyond a red limit: tickcount _hi 3 (red high 2)");
  EXPECT_TRUE(StatusLine()->toolTip().endsWith("tickcount _hi: 1 yellow, 1 red, first record 2"))
      << StatusLine()->toolTip().toStdString();
  EXPECT_EQ(ui::ShownValueMark(ValueBox(0)).level, LimitLevel::kRed);
  Live().Stop();
  Settle();
}

TEST_F(LiveReceiverTest, DroppedServerIsTriedAgainAndSaysSo) {
  TncServer tnc;
  StartTcp(tnc.Port());
  ASSERT_TRUE(tnc.Accept());
  tnc.Send(Kiss(Beacon(1)));
  ASSERT_TRUE(WaitForRecords(1));
  // Dropped in the middle of a frame: that frame makes no record.
  const Bytes cut = Kiss(Beacon(2));
  // The last four bytes are held back, so the frame is still incomplete when the connection drops.
  tnc.Send(Bytes(cut.begin(), cut.end() - 4));
  // The pause lets the partial bytes reach the receiver before the drop.
  QTest::qWait(100);
  tnc.DropClient();
  // The listener is closed as well, so the next attempt meets a refusal instead of a new
  // connection.
  tnc.Close();
  EXPECT_TRUE(WaitForStatus("connection closed by the other side; trying again in 1 s"))
      << StatusLine()->text().toStdString();
  // The delay between attempts grows from 1 s to 2 s; the 4000 ms wait covers the first delay plus
  // the refused attempt.
  EXPECT_TRUE(WaitForStatus("Connection refused; trying again in 2 s", 4000))
      << StatusLine()->text().toStdString();
  EXPECT_TRUE(StatusLine()->toolTip().contains("a frame was cut off; it makes no record"));
  ASSERT_TRUE(tnc.Listen());
  ASSERT_TRUE(tnc.Accept());
  // The beacon count carries across the reconnection.
  EXPECT_TRUE(WaitForStatus(": connected; 1 beacons"));
  tnc.Send(Kiss(Beacon(3)));
  // Beacon 3 makes only the second record, because the cut frame made none.
  ASSERT_TRUE(WaitForRecords(2));
  EXPECT_EQ(Shown(0), "3");
  const fs::path capture = Live().RecordsFile();
  ASSERT_TRUE(Live().Stop());
  Settle();
  // The cut frame is in the capture as it came, and spoilt there too.
  LogDecoder reopened(&clock_);
  reopened.StartBatch();
  ASSERT_TRUE(reopened.DecodeLogFile(capture));
  EXPECT_EQ(reopened.RecordCount(), 2);
}

TEST_F(LiveReceiverTest, SerialLineThatGoesAwayAndComesBack) {
  const fs::path device = dir_ / "tnc";
  // The pseudo-terminal pair exposes its device end at this path, where the receiver opens it as a
  // serial line at 9600 baud.
  auto tnc = std::make_unique<PseudoTerminal>(device);
  Live().Start({SerialLine{device.string(), 9600}, ToQ(captures_)});
  ASSERT_TRUE(WaitForStatus(": open;")) << StatusLine()->text().toStdString();
  EXPECT_TRUE(StatusLine()->text().startsWith(ToQ(device) + " at 9600 baud: open;"));
  tnc->Send(Kiss(Beacon(1)));
  ASSERT_TRUE(WaitForRecords(1));
  // Closing the terminal turns up on the receiver as a serial error followed by a scheduled retry.
  tnc->Close();
  EXPECT_TRUE(WaitForStatus("serial error: ")) << StatusLine()->text().toStdString();
  EXPECT_TRUE(StatusLine()->text().contains("; trying again in "));
  tnc = std::make_unique<PseudoTerminal>(device);
  // A new terminal at the same path is found by a later retry; the 8000 ms wait leaves room for
  // more than one attempt.
  ASSERT_TRUE(WaitForStatus(": open;", 8000)) << StatusLine()->text().toStdString();
  tnc->Send(Kiss(Beacon(2)));
  ASSERT_TRUE(WaitForRecords(2));
  EXPECT_EQ(Shown(0), "2");
  EXPECT_TRUE(Live().Stop());
  Settle();
}

TEST_F(LiveReceiverTest, FollowedLogNeedsNoCaptureAndGetsItsTable) {
  const fs::path log = dir_ / "growing.kss";
  WriteFile(log, KissLog({Beacon(1), Beacon(2)}));
  // Following a file takes an empty capture folder, and no capture is written for it.
  Live().Start({FollowedPath{log}, {}});
  ASSERT_TRUE(WaitForRecords(2));
  {
    // The stream's scope ends before the wait, so the appended beacon is flushed to the file by
    // the time the receiver looks for it.
    std::ofstream out(log, std::ios::binary | std::ios::app);
    const Bytes more = Kiss(Beacon(3));
    out.write(reinterpret_cast<const char*>(more.data()), static_cast<std::streamsize>(more.size()));
  }
  ASSERT_TRUE(WaitForRecords(3));
  EXPECT_EQ(Shown(0), "3");
  EXPECT_TRUE(WaitForStatus("growing.kss: following; 3 beacons, 3 frames; last beacon "))
      << StatusLine()->text().toStdString();
  // Exit ends the session first.
  window_->close();
  EXPECT_FALSE(Live().Receiving());
  Settle();
  EXPECT_TRUE(fs::is_empty(captures_));
  fs::path table = log;
  table.replace_extension(".csv");
  // Four CRLF lines: one header and one for each of the three records.
  EXPECT_EQ(ReadCrLfLines(table).size(), 4u);
}

// The capture's folder goes away: at Stop the status names the rescue capture, in the words
// the batch tool uses.
TEST_F(LiveReceiverTest, StopNamesTheRescueCapture) {
  const fs::path state = dir_ / "state";
  // The state directory is pointed into the test folder, so the rescue capture lands where the
  // test can find it.
  setenv("XDG_STATE_HOME", state.c_str(), 1);
  TncServer tnc;
  StartTcp(tnc.Port());
  ASSERT_TRUE(tnc.Accept());
  const fs::path capture = Live().RecordsFile();
  // Removing the capture folder makes the capture unwritable, and the status reports that before
  // any beacon arrives.
  fs::remove_all(captures_);
  ASSERT_TRUE(WaitForStatus(QStringLiteral("capture not written")))
      << StatusLine()->text().toStdString();
  tnc.Send(Kiss(Beacon(1)));
  ASSERT_TRUE(WaitForRecords(1));
  ASSERT_TRUE(Live().Stop());
  // The session ends on the worker.
  Settle();
  // The variable is restored only after Settle, because the rescue is written as the session ends
  // on the worker.
  unsetenv("XDG_STATE_HOME");
  const fs::path rescue = state / "oribi2" / "rescue" / capture.filename();
  EXPECT_TRUE(fs::exists(rescue));
  // The status must end with the batch tool's rescue wording, minus its first character.
  EXPECT_TRUE(StatusLine()->text().endsWith(
      QString::fromStdString(RescueMessage(rescue, 0).substr(1))))
      << StatusLine()->text().toStdString();
}

TEST_F(LiveReceiverTest, NothingReceivedLeavesNoCapture) {
  TncServer tnc;
  StartTcp(tnc.Port());
  ASSERT_TRUE(tnc.Accept());
  ASSERT_TRUE(WaitForStatus(": connected"));
  ASSERT_TRUE(Live().Stop());
  Settle();
  EXPECT_EQ(StatusLine()->text(),
            QStringLiteral("127.0.0.1:%1: nothing received: no capture kept").arg(tnc.Port()));
  EXPECT_TRUE(fs::is_empty(captures_));
}

TEST_F(LiveReceiverTest, DialogRemembersItsChoiceAndRefusesAMissingFolder) {
  {
    // The first dialog lives in its own scope and is destroyed before the second reads back the
    // remembered choice.
    ui::LiveDialog dialog(nullptr);
    // The convention of software TNCs, unless changed.
    EXPECT_EQ(Find<QLineEdit>(dialog, "HostField")->text(), "localhost");
    EXPECT_EQ(Find<QSpinBox>(dialog, "PortField")->value(), 8001);
    Find<QRadioButton>(dialog, "SerialChoice")->setChecked(true);
    EXPECT_FALSE(Find<QLineEdit>(dialog, "HostField")->isEnabled());
    Find<QComboBox>(dialog, "DeviceField")->setCurrentText("/dev/ttyUSB0");
    Find<QComboBox>(dialog, "BaudField")->setCurrentText("19200");
    Find<QLineEdit>(dialog, "CaptureFolderField")->setText(ToQ(dir_ / "missing"));
    // Accepting with a missing folder leaves the dialog rejected and gives a message, so the user
    // can correct the folder and accept again.
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(dialog.Message(), ToQ(dir_ / "missing") + ": no such folder.");
    Find<QLineEdit>(dialog, "CaptureFolderField")->setText(ToQ(captures_));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  ui::LiveDialog again(nullptr);
  const ui::LiveChoice choice = again.Choice();
  const auto* serial = std::get_if<SerialLine>(&choice.source);
  ASSERT_NE(serial, nullptr);
  EXPECT_EQ(serial->device, "/dev/ttyUSB0");
  EXPECT_EQ(serial->baud, 19200);
  EXPECT_EQ(choice.capture_folder, ToQ(captures_));
}

}  // namespace
}  // namespace oribi2::testing
