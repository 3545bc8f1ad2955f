// SPDX-License-Identifier: GPL-3.0-or-later
// Filling the channel chart and drawing it once, for batches of 10,000 to 1,000,000 records;
// one zoom or pan step of the chart, redrawn; one step of the record on show (marker and panel,
// as the window repaints them). Over time: switching to the time axis and drawing, a zoom or pan
// step there with two channels, and the statistics of a view.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <algorithm>
#include <memory>
#include <vector>

#include "decoding/channel_table.h"
#include "loggen/log_generator.h"
#include "batch/log_decoder.h"
#include "ui/chart/channel_chart.h"
#include "ui/chart/line_layer.h"
#include "ui/chart/range_statistics.h"
#include "ui/chart/chart_view_menu.h"
#include "ui/window/main_window.h"
#include "ui/window/window_commands.h"

namespace {

// The second channel charted: the battery temperature.
constexpr int kBatteryTempChannel = 17;
// Beacons of a pass, 10 s apart (ten minutes); passes start 90 minutes apart.
constexpr std::int64_t kPassBeacons = 60;
constexpr std::int64_t kBeaconIntervalMs = 10'000;
constexpr std::int64_t kPassIntervalMs = 90 * 60'000;
constexpr std::int64_t kFirstReceptionMs = 1711846800000;  // 2024-03-31 01:00 UTC

// A log of `count` beacons whose battery voltage wanders slowly with some noise, each after its
// reception stamp: passes of kPassBeacons, hours apart, as a ground station keeps them.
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
    std::vector<std::uint8_t> stamp;
    oribi2::loggen::AppendKissFrame(
        stamp, oribi2::loggen::TimestampFrame(kFirstReceptionMs +
                                              i / kPassBeacons * kPassIntervalMs +
                                              i % kPassBeacons * kBeaconIntervalMs));
    bytes.insert(bytes.end(), stamp.begin(), stamp.end());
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
    window->Model().Refresh(decoder.RecordCount());
    QApplication::processEvents();
  }
  QTemporaryDir dir;
  oribi2::LogDecoder decoder;
  std::unique_ptr<oribi2::ui::MainWindow> window;
};

// Released before the application object goes: a window outliving it would crash the exit.
std::unique_ptr<Batch> batch;

Batch& BatchOf(std::int64_t count) {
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

// From the record axis to the time axis and back, each followed by a drawing: the records put in
// time order, the gaps found, the view reduced and drawn. The figure is one switch and drawing.
void BM_SwitchToTimeAxisAndDraw(benchmark::State& state) {
  Batch& batch = BatchOf(state.range(0));
  auto* chart = batch.window->findChild<oribi2::ui::ChannelChart*>("Chart");
  oribi2::ui::ChartViewMenu& view = batch.window->ChartView();
  view.SetSecondChannel(-1);
  view.SetTimeAxis(false);
  QImage image(chart->size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    view.SetTimeAxis(true);
    Draw(*chart, image);
    state.PauseTiming();
    view.SetTimeAxis(false);
    state.ResumeTiming();
  }
  view.SetTimeAxis(true);
  state.counters["runs_drawn"] = static_cast<double>(chart->FirstLayer()->Runs().runs.size());
  state.counters["points_drawn"] = static_cast<double>(chart->FirstLayer()->Runs().count);
  view.SetTimeAxis(false);
}
BENCHMARK(BM_SwitchToTimeAxisAndDraw)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// On the time axis with a second channel: one wheel notch in and out from the whole batch, and
// a pan step of 50 pixels over half of it; each redrawn whole with both lines and statistics.
void BM_TimeAxisStepWithTwoChannels(benchmark::State& state) {
  Batch& batch = BatchOf(state.range(0));
  auto* chart = batch.window->findChild<oribi2::ui::ChannelChart*>("Chart");
  oribi2::ui::ChartViewMenu& view = batch.window->ChartView();
  view.SetTimeAxis(true);
  view.SetSecondChannel(kBatteryTempChannel);
  QImage image(chart->size(), QImage::Format_ARGB32_Premultiplied);
  const bool pan = state.range(1) != 0;
  if (pan) {
    const double low = chart->VisibleLow();
    const double high = chart->VisibleHigh();
    chart->ShowRange(low + (high - low) / 4, high - (high - low) / 4);
  } else {
    chart->ShowWholeBatch();
  }
  const QPoint middle = chart->viewport()->rect().center();
  double step = pan ? 50 : 1;
  for (auto _ : state) {
    if (pan) {
      chart->PanBy(step);
    } else {
      chart->ZoomAt(middle, step);
    }
    Draw(*chart, image);
    step = -step;
  }
  state.counters["records_in_view"] = static_cast<double>(chart->ViewStatistics(0).count);
  view.SetSecondChannel(-1);
  view.SetTimeAxis(false);
}
BENCHMARK(BM_TimeAxisStepWithTwoChannels)
    ->ArgNames({"records", "pan"})
    ->Args({1'000'000, 0})
    ->Args({1'000'000, 1})
    ->Unit(benchmark::kMillisecond);

// The statistics of views of every width, at random places.
void BM_ViewStatistics(benchmark::State& state) {
  const std::int64_t n = state.range(0);
  std::vector<double> values(static_cast<std::size_t>(n));
  std::uint32_t noise = 1;
  for (std::size_t i = 0; i < values.size(); ++i) {
    noise = noise * 1664525u + 1013904223u;
    values[i] = 3.7 + 0.1 * std::sin(static_cast<double>(i) / 5000.0) + (noise >> 24) * 1e-4;
  }
  oribi2::ui::RangeStatistics statistics;
  statistics.Assign(values);
  std::uint32_t place = 7;
  double sink = 0;
  for (auto _ : state) {
    place = place * 1664525u + 1013904223u;
    const std::int64_t a = static_cast<std::int64_t>(place % static_cast<std::uint32_t>(n));
    place = place * 1664525u + 1013904223u;
    const std::int64_t b = static_cast<std::int64_t>(place % static_cast<std::uint32_t>(n));
    const oribi2::ui::Statistics s = statistics.Of(std::min(a, b), std::max(a, b) + 1);
    sink += s.std_dev;
  }
  benchmark::DoNotOptimize(sink);
  state.SetLabel("per view");
}
BENCHMARK(BM_ViewStatistics)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

// Building the statistics of a channel, as every fill and axis switch does.
void BM_BuildStatistics(benchmark::State& state) {
  std::vector<double> values(static_cast<std::size_t>(state.range(0)), 1.0);
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = std::sin(static_cast<double>(i));
  oribi2::ui::RangeStatistics statistics;
  for (auto _ : state) {
    statistics.Assign(values);
    benchmark::DoNotOptimize(statistics.Size());
  }
}
BENCHMARK(BM_BuildStatistics)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  batch.reset();
  benchmark::Shutdown();
  return 0;
}
