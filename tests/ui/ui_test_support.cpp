#include "ui_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loggen/log_generator.h"

namespace oribi2::testing {

namespace {

void PutAddress(std::vector<std::uint8_t>& frame, const std::string& call, std::uint8_t ssid) {
  for (char c : call) frame.push_back(static_cast<std::uint8_t>(c << 1));
  frame.push_back(ssid);
}

void PutU16(std::vector<std::uint8_t>& frame, int position, std::uint16_t value) {
  frame[static_cast<std::size_t>(position - 1)] = static_cast<std::uint8_t>(value >> 8);
  frame[static_cast<std::size_t>(position)] = static_cast<std::uint8_t>(value & 0xFF);
}

}  // namespace

void WriteBeaconLog(const std::filesystem::path& path, std::int64_t count,
                    const std::function<std::uint16_t(std::int64_t)>& raw5,
                    const std::function<std::uint16_t(std::int64_t)>& raw6) {
  std::vector<std::uint8_t> bytes;
  for (std::int64_t i = 1; i <= count; ++i) {
    // Positions 1 to 86: KISS command, two addresses, control, PID, then the sample.
    std::vector<std::uint8_t> frame{0x00};
    PutAddress(frame, "CQ    ", 0x60);
    PutAddress(frame, "ORIBI2", 0x61);
    frame.push_back(0x03);
    frame.push_back(0xF0);
    frame.resize(86, 0x00);
    PutU16(frame, 36, raw5(i));
    PutU16(frame, 38, raw6(i));
    loggen::AppendKissFrame(bytes, frame);
  }
  WriteFile(path, bytes);
}

WindowFixture::WindowFixture() : window_(std::make_unique<ui::MainWindow>(decoder_)) {}

WindowFixture::~WindowFixture() = default;

void WindowFixture::DecodeBeacons(std::int64_t count) {
  const auto path = dir_ / ("log" + std::to_string(count) + ".kss");
  WriteBeaconLog(
      path, count, [](std::int64_t i) { return static_cast<std::uint16_t>(571 + i); },
      [](std::int64_t i) { return static_cast<std::uint16_t>(i % 1000); });
  decoder_.StartBatch();
  ASSERT_TRUE(decoder_.DecodeLogFile(path));
  ASSERT_EQ(decoder_.RecordCount(), count);
}

}  // namespace oribi2::testing
