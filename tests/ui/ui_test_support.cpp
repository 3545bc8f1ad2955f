// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui_test_support.h"

#include "ui/window/window_commands.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSettings>
#include <string>

namespace oribi2::testing {

// This waits in WaitForMoreEvents rather than spinning between events, and it never returns while
// the worker stays busy.
void Settle(ui::BatchWorker& worker) {
  while (!worker.Idle()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

WindowFixture::WindowFixture() {
  // Every test starts without a history of logs opened.
  QSettings().clear();
  // The window is built after the clear, so it reads no earlier history.
  window_ = std::make_unique<ui::MainWindow>(decoder_);
}

WindowFixture::~WindowFixture() = default;

void WindowFixture::Settle() { testing::Settle(window_->Commands().Worker()); }

void WindowFixture::DecodeBeacons(std::int64_t count) {
  // The file name carries the count, so batches of different sizes go to different files. Beacon i
  // gets 571 + i and i % 1000 from the two generators.
  const auto path = dir_ / ("log" + std::to_string(count) + ".kss");
  WriteBeaconLog(
      path, count, [](std::int64_t i) { return static_cast<std::uint16_t>(571 + i); },
      [](std::int64_t i) { return static_cast<std::uint16_t>(i % 1000); });
  decoder_.StartBatch();
  ASSERT_TRUE(decoder_.DecodeLogFile(path));
  // A failed ASSERT here returns from this function only. The caller goes on unless it checks
  // HasFatalFailure.
  ASSERT_EQ(decoder_.RecordCount(), count);
}

}  // namespace oribi2::testing
