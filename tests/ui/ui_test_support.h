#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>

#include "run/log_decoder.h"
#include "test_support/test_support.h"
#include "ui/main_window.h"

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace oribi2::testing {

// Writes a KISS log of `count` beacons of the spacecraft; beacon i (from 1) carries `raw5(i)`
// as the raw battery voltage and `raw6(i)` as the raw X array voltage.
void WriteBeaconLog(const std::filesystem::path& path, std::int64_t count,
                    const std::function<std::uint16_t(std::int64_t)>& raw5,
                    const std::function<std::uint16_t(std::int64_t)>& raw6);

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
