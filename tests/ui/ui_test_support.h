#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>

#include "run/log_decoder.h"
#include "support/frames.h"
#include "support/test_support.h"
#include "ui/main_window.h"

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace oribi2::testing {

// A main window over its own decoder with a fixed clock, and a folder for logs.
class WindowFixture : public ::testing::Test {
 protected:
  WindowFixture();
  ~WindowFixture() override;

  // Decodes a fresh log of `count` beacons as one batch.
  void DecodeBeacons(std::int64_t count);

  TempDir dir_;
  FixedTimeSource clock_;
  LogDecoder decoder_{&clock_};
  std::unique_ptr<ui::Form1> form_;
};

}  // namespace oribi2::testing
