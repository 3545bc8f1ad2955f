// SPDX-License-Identifier: GPL-3.0-or-later
// Filling the channel chart and drawing it once, for batches of 10,000 to 1,000,000 records;
// one zoom or pan step of the chart, redrawn; one step of the record on show (marker and panel,
// as the window repaints them).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>
#include <vector>

#include "decoding/channel_table.h"
#include "run/log_decoder.h"
#include "ui/channel_chart.h"
#include "ui/main_window.h"
#include "ui/window_commands.h"

namespace {

// A log of `count` beacons whose battery voltage wanders slowly with some noise.
void WriteLog(const std::string& path, std::int64_t count) {
  std::ofstream out(path, std::ios::binary);
  std::vector<std::uint8_t> frame(86, 0);
  const char* source = "ORIBI2";
  for (int k = 0; k < 6; ++k) {
    frame[static_cast<std::size_t>(1 + k)] = static_cast<std::uint8_t>(' ' << 1);
    frame[static_cast<std::size_t>(8 + k)] = static_cast<std::uint8_t>(source[k] << 1);
  }
  frame[7] = 0x60;
  frame[14] = 0x61;
  frame[15] = 0x03;
  frame[16] = 0xF0;
  std::vector<char> bytes;
  bytes.reserve(static_cast<std::size_t>(count) * 92);
  std::uint32_t noise = 1;
  for (std::int64_t i = 0; i < count; ++i) {
    noise = noise * 1664525u + 1013904223u;
    const auto raw = static_cast<std::uint16_t>(
        600 + 40 * std::sin(static_cast<double>(i) / 5000.0) + (noise >> 28));
    frame[35] = static_cast<std::uint8_t>(raw >> 8);
    frame[36] = static_cast<std::uint8_t>(raw & 0xFF);
    bytes.push_back(static_cast<char>(0xC0));
    for (std::uint8_t b : frame) {
      if (b == 0xC0 || b == 0xDB) {
        bytes.push_back(static_cast<char>(0xDB));
        bytes.push_back(static_cast<char>(b == 0xC0 ? 0xDC : 0xDD));
      } else {
        bytes.push_back(static_cast<char>(b));
      }
    }
    bytes.push_back(static_cast<char>(0xC0));
  }
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// One decoded batch and a window over it; only the latest is kept, to bound memory.
struct Batch {
  explicit Batch(std::int64_t count) {
    const std::string log = (dir.path() + "/bench.kss").toStdString();
    WriteLog(log, count);
    decoder.StartBatch();
    decoder.DecodeLogFile(log);
    window = std::make_unique<oribi2::ui::MainWindow>(decoder);
    window->show();
    // The run-end refresh, as after a batch opened in the window: range, chart and marker.
    window->Commands().View().RunFinished(decoder.RecordCount());
    QApplication::processEvents();
  }
  QTemporaryDir dir;
  oribi2::LogDecoder decoder;
  std::unique_ptr<oribi2::ui::MainWindow> window;
};

Batch& BatchOf(std::int64_t count) {
  static std::unique_ptr<Batch> batch;
  if (!batch || batch->decoder.RecordCount() != count) {
    batch.reset();
    batch = std::make_unique<Batch>(count);
  }
  return *batch;
}

void BM_ChartChannelAndDraw(benchmark::State& state) {
  Batch& batch = BatchOf(state.range(0));
  if (batch.decoder.RecordCount() != state.range(0)) {
    state.SkipWithError("the log did not decode");
    return;
  }
  auto* chart = batch.window->findChild<oribi2::ui::ChannelChart*>("Chart");
  QImage image(chart->size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    batch.window->ChartChannel(oribi2::channel::kBatteryVoltage);
    QPainter painter(&image);
    chart->render(&painter);
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["drawn_points"] = static_cast<double>(chart->DrawnPointCount());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ChartChannelAndDraw)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond);

// The chart drawn whole, as after a zoom or pan step.
void Draw(oribi2::ui::ChannelChart& chart, QImage& image) {
  QPainter painter(&image);
  chart.render(&painter);
  painter.end();
  benchmark::DoNotOptimize(image.constBits());
}

// From the whole batch one wheel notch in and back out: every step reduces all records shown.
void BM_ZoomStepAndDraw(benchmark::State& state) {
  Batch& batch = BatchOf(state.range(0));
  auto* chart = batch.window->findChild<oribi2::ui::ChannelChart*>("Chart");
  chart->ShowWholeBatch();
  QImage image(chart->size(), QImage::Format_ARGB32_Premultiplied);
  const QPoint middle = chart->viewport()->rect().center();
  double steps = 1;
  for (auto _ : state) {
    chart->ZoomAt(middle, steps);
    Draw(*chart, image);
    steps = -steps;
  }
  state.counters["drawn_points"] = static_cast<double>(chart->DrawnPointCount());
  // The one copy of the values the chart keeps.
  state.counters["chart_bytes_per_record"] =
      static_cast<double>(chart->RowCount() * sizeof(double)) / static_cast<double>(state.range(0));
}
BENCHMARK(BM_ZoomStepAndDraw)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// Half the batch shown, moved by 50 pixels to and fro.
void BM_PanStepAndDraw(benchmark::State& state) {
  Batch& batch = BatchOf(state.range(0));
  auto* chart = batch.window->findChild<oribi2::ui::ChannelChart*>("Chart");
  const auto n = static_cast<double>(state.range(0));
  chart->ShowRange(n / 4, 3 * n / 4);
  QImage image(chart->size(), QImage::Format_ARGB32_Premultiplied);
  double pixels = 50;
  for (auto _ : state) {
    chart->PanBy(pixels);
    Draw(*chart, image);
    pixels = -pixels;
  }
  chart->ShowWholeBatch();
}
BENCHMARK(BM_PanStepAndDraw)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// One step of the scroll bar: the marker moves and the panel shows the record, repainted by the
// window as on screen (only what changed).
void BM_RecordStepRepainted(benchmark::State& state) {
  Batch& batch = BatchOf(state.range(0));
  auto* chart = batch.window->findChild<oribi2::ui::ChannelChart*>("Chart");
  chart->ShowWholeBatch();
  const int middle = static_cast<int>(state.range(0) / 2);
  batch.window->SetRecordPosition(middle);
  QApplication::processEvents();
  int step = 1;
  for (auto _ : state) {
    batch.window->SetRecordPosition(batch.window->RecordPosition() + step);
    QApplication::processEvents();
    step = -step;
  }
  if (chart->Marker() != middle && chart->Marker() != middle + 1) {
    state.SkipWithError("the marker did not follow");
  }
}
BENCHMARK(BM_RecordStepRepainted)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
