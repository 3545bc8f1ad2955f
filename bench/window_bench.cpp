// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding one log through the window against the batch tool, both writing the table.
// Usage: oribi2_window_bench [--beacons N] [--runs R]
// The log holds N beacons (default 100,000) with other stations' frames and timestamp frames.
// Runs alternate (batch, window, batch, ...) so that a change in machine load hits both; the
// median and the best of R runs (default 7) are printed, with their ratio window / batch. Three
// rounds before them are printed but not counted: the batch tool's first runs in a process are
// slower (the allocator settling), which would otherwise decide the median.
#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "cli/batch_tool.h"
#include "exports/number_text.h"
#include "loggen/log_generator.h"
#include "batch/log_decoder.h"
#include "ui/window/main_window.h"
#include "ui/common/qt_paths.h"
#include "ui/common/ui_style.h"
#include "ui/window/window_commands.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::int64_t kWarmUpRounds = 3;

class NullBuffer : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// QApplication sets the C locale from the environment, so numbers go through to_chars.
std::string Fixed(double value, int precision) {
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
  return std::string(buffer, result.ptr);
}

std::string Integer(std::int64_t value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double Best(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

bool ParseCount(std::string_view text, std::int64_t& value) {
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && ptr == text.data() + text.size() && value >= 1;
}

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one;
  return (in >> one) ? one : std::string("n/a");
}

}  // namespace

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);

  std::int64_t beacons = 100'000;
  std::int64_t runs = 7;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if ((arg == "--beacons" || arg == "--runs") && i + 1 < argc &&
        ParseCount(argv[i + 1], arg == "--beacons" ? beacons : runs)) {
      ++i;
      continue;
    }
    std::cerr << "usage: oribi2_window_bench [--beacons N] [--runs R]\n";
    return 2;
  }

  QTemporaryDir scratch;
  if (!scratch.isValid()) {
    std::cerr << "no temporary folder\n";
    return 1;
  }
  const std::filesystem::path log = oribi2::ui::ToPath(scratch.path()) / "pass.kss";
  oribi2::loggen::PassSummary summary;
  {
    oribi2::loggen::PassOptions options;
    options.beacons = beacons;
    options.seed = 7;
    options.other_stations = true;
    options.timestamps = true;
    std::ofstream out(log, std::ios::binary);
    summary = oribi2::loggen::WritePass(options, out);
    if (!out.flush()) {
      std::cerr << "cannot write " << log.string() << "\n";
      return 1;
    }
  }

  // Both write numbers the same way; the window takes the user's separator, as it does.
  const char separator = oribi2::SystemDecimalSeparator().separator;
  const std::vector<std::string> batch_args = {"--decimal-separator", std::string(1, separator),
                                               log.string()};
  NullBuffer null_buffer;
  std::ostream null_stream(&null_buffer);

  QApplication::setFont(oribi2::ui::UiFont(oribi2::ui::kRegularPoints));
  oribi2::LogDecoder decoder;
  decoder.SetDecimalSeparator(separator);
  oribi2::ui::MainWindow window(decoder);
  window.show();
  QApplication::processEvents();
  oribi2::ui::FixedFileDialog dialog(oribi2::ui::ToQString(log));
  window.Commands().Open().SetFileDialog(&dialog);

  std::vector<double> batch_ms;
  std::vector<double> window_ms;
  std::vector<double> paint_ms;
  std::vector<std::string> warm_up;
  for (std::int64_t run = -kWarmUpRounds; run < runs; ++run) {
    std::filesystem::remove(log.parent_path() / "pass.csv");
    auto start = Clock::now();
    const int status = oribi2::RunBatchTool(batch_args, null_stream, std::cerr);
    batch_ms.push_back(Milliseconds(Clock::now() - start));
    if (status != oribi2::kExitOk || !std::filesystem::exists(log.parent_path() / "pass.csv")) {
      std::cerr << "batch tool failed\n";
      return 1;
    }

    std::filesystem::remove(log.parent_path() / "pass.csv");
    start = Clock::now();
    window.Commands().Open().OpenLogs();
    // Decoded on the worker; the run's end and its refresh reach the window as events.
    while (!window.Commands().Worker().Idle()) {
      QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    const auto decoded = Clock::now();
    // The run-end refresh is only on screen once the window has painted it.
    QApplication::processEvents();
    const auto painted = Clock::now();
    window_ms.push_back(Milliseconds(decoded - start));
    paint_ms.push_back(Milliseconds(painted - decoded));
    if (decoder.RecordCount() != summary.beacons_accepted || !decoder.LastRun().table.has_value()) {
      std::cerr << "window run failed: " << Integer(decoder.RecordCount()) << " records\n";
      return 1;
    }
    if (run < 0) {
      warm_up.push_back("batch " + Fixed(batch_ms.back(), 1) + " ms, window " +
                        Fixed(window_ms.back(), 1) + " ms");
      batch_ms.clear();
      window_ms.clear();
      paint_ms.clear();
    }
  }

  std::cout << "log: " << Integer(summary.beacons_accepted) << " beacons, "
            << Integer(summary.frames) << " frames, "
            << Integer(static_cast<std::int64_t>(summary.bytes)) << " bytes; " << Integer(runs)
            << " runs each, load " << LoadAverage() << "\n";
  for (const std::string& round : warm_up)
    std::cout << "  warm-up (not counted): " << round << "\n";
  for (std::size_t i = 0; i < batch_ms.size(); ++i) {
    std::cout << "  run " << Integer(static_cast<std::int64_t>(i + 1)) << ": batch "
              << Fixed(batch_ms[i], 1) << " ms, window " << Fixed(window_ms[i], 1)
              << " ms (+ paint " << Fixed(paint_ms[i], 1) << " ms)\n";
  }
  const double batch_median = Median(batch_ms);
  const double window_median = Median(window_ms);
  std::cout << "batch tool (RunBatchTool):  median " << Fixed(batch_median, 1) << " ms, best "
            << Fixed(Best(batch_ms), 1) << " ms\n"
            << "window (Open, decode, run-end refresh): median " << Fixed(window_median, 1)
            << " ms, best " << Fixed(Best(window_ms), 1) << " ms\n"
            << "window paint after the run: median " << Fixed(Median(paint_ms), 1) << " ms\n"
            << "ratio window / batch: median " << Fixed(window_median / batch_median, 3)
            << ", best " << Fixed(Best(window_ms) / Best(batch_ms), 3) << " (target <= 1.3)\n";
  return 0;
}
