// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QSettings>
#include <algorithm>
#include <string>

#include "ui/common/qt_paths.h"
#include "ui/limits/limits_monitor.h"
#include "ui/live/live_receiver.h"
#include "ui/window/messages_dialog.h"
#include "ui/window/window_commands.h"
#include "ui_test_support.h"

namespace oribi2::testing {
namespace {

// What the command line gives, with {dir} for the test's folder; what the window then does.
struct StartCase {
  // Printed by PrintTo and used as the test name suffix by the generator at the end of the
  // instantiation, so each must be unique and made only of letters, digits or underscores.
  const char* name;
  // Its limits_file and capture_dir may contain {dir}, which the test replaces before Start. In
  // the table the second field is the limits file, the third the receive source and the fourth the
  // capture folder.
  ui::StartRequest request;
  bool remembered_folder;  // a capture folder remembered from an earlier session
  bool limits_in_use;
  bool receiving;
  // Matched as a prefix once {dir} is replaced, so a case gives only the stable start of the text,
  // such as the file and line of the bad limits file.
  QString refusal;  // the start of the one refusal, or empty
};
void PrintTo(const StartCase& c, std::ostream* out) { *out << c.name; }

class StartRequestTest : public WindowFixture, public ::testing::WithParamInterface<StartCase> {
 protected:
  StartRequestTest() {
    WriteFile(dir_ / "mission.toml", std::string("[battery_voltage]\nred_low = 3\n"));
    WriteFile(dir_ / "bad.toml", std::string("[battery_voltage]\nred_low = 5\nyellow_low = 4\n"));
    std::filesystem::create_directories(dir_ / "captures");
  }
  // Stops any reception a case left running, so no live receiver outlives the fixture.
  ~StartRequestTest() override {
    if (window_->Commands().Live().Receiving()) window_->Commands().Live().Stop();
  }

  // Replaces every {dir} with the case's folder. It is used on request paths, the remembered
  // setting and expected refusals, so all three name the same folder.
  QString In(QString text) const {
    return text.replace(QStringLiteral("{dir}"), ui::ToQString(dir_.path()));
  }
};

TEST_P(StartRequestTest, DoesWhatCanBeDoneAndTellsWhatCannot) {
  const StartCase& c = GetParam();
  // Written before Start, which in the RememberedCaptureFolder case must fall back to this setting
  // because the request names no capture folder.
  if (c.remembered_folder) {
    QSettings().setValue(QStringLiteral("live/captureFolder"), In("{dir}/captures"));
  }
  ui::StartRequest request = c.request;
  request.limits_file = In(request.limits_file);
  request.capture_dir = In(request.capture_dir);
  window_->show();
  const QStringList refused = window_->Start(request);

  EXPECT_EQ(window_->Model().ActiveLimits() != nullptr, c.limits_in_use);
  EXPECT_EQ(window_->Commands().Live().Receiving(), c.receiving);
  auto* messages = window_->findChild<ui::MessagesDialog*>();
  if (c.refusal.isEmpty()) {
    EXPECT_TRUE(refused.isEmpty()) << refused.join('\n').toStdString();
    EXPECT_EQ(messages, nullptr);
    return;
  }
  // Exactly one refusal is expected. In the UnusableSource case the limits still load, so one
  // refused part does not stop the others.
  ASSERT_EQ(refused.size(), 1);
  EXPECT_TRUE(refused.front().startsWith(In(c.refusal))) << refused.front().toStdString();
  // The same reason, whole, in the messages list that opened for it.
  ASSERT_NE(messages, nullptr);
  EXPECT_TRUE(messages->isVisible());
  const QStringList lines = messages->Lines();
  // endsWith is used because a list line may put text before the reason; the refusal must be the
  // line's tail.
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                          [&](const QString& line) { return line.endsWith(refused.front()); }));
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, StartRequestTest,
    ::testing::Values(
        StartCase{"Receive", {{}, {}, "tcp:127.0.0.1:9", "{dir}/captures"}, false, false, true, {}},
        StartCase{"Limits", {{}, "{dir}/mission.toml", {}, {}}, false, true, false, {}},
        StartCase{"Both",
                  {{}, "{dir}/mission.toml", "tcp:127.0.0.1:9", "{dir}/captures"},
                  false,
                  true,
                  true,
                  {}},
        StartCase{"BadLimitsFile",
                  {{}, "{dir}/bad.toml", "tcp:127.0.0.1:9", "{dir}/captures"},
                  false,
                  false,
                  true,
                  "Limits not loaded: {dir}/bad.toml:3:"},
        StartCase{"RememberedCaptureFolder",
                  {{}, {}, "tcp:127.0.0.1:9", {}},
                  true,
                  false,
                  true,
                  {}},
        StartCase{"NoCaptureFolderRemembered",
                  {{}, {}, "tcp:127.0.0.1:9", {}},
                  false,
                  false,
                  false,
                  "--receive tcp:127.0.0.1:9: not received: no capture folder is remembered"},
        StartCase{"UnusableSource",
                  {{}, "{dir}/mission.toml", "tcp:localhost", "{dir}/captures"},
                  false,
                  true,
                  false,
                  "--receive tcp:localhost: not received: "}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace oribi2::testing
