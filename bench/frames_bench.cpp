// SPDX-License-Identifier: GPL-3.0-or-later
// The Frames view on batches of 10,000 to 1,000,000 frames: the frames handed over to the
// window's model, the view opened and drawn on them, and a change of its filter.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTableView>
#include <cstdint>
#include <memory>

#include "batch/log_decoder.h"
#include "ui/common/batch_model.h"
#include "ui/frames/frames_model.h"
#include "ui/frames/frames_view.h"

namespace {

using oribi2::FrameVerdict;
using oribi2::ui::CollectedFrames;
using oribi2::ui::FrameEntry;

// A pass as a station logs it: each beacon after its stamp, and now and then another
// station's frame or a damaged one.
CollectedFrames Frames(std::int64_t count) {
  CollectedFrames frames;
  oribi2::ui::FrameLog log;
  log.path = "/nowhere/bench.kss";
  frames.logs.push_back(log);
  frames.new_sources = {"ORIBI2", "DL1ABC"};
  frames.frames.reserve(static_cast<std::size_t>(count));
  std::uint32_t records = 0;
  for (std::int64_t i = 0; i < count; ++i) {
    FrameEntry f;
    f.offset = i * 100;
    if (i % 2 == 0) {
      f.length = 9;
      f.verdict = FrameVerdict::kStamp;
    } else if (i % 97 == 0) {
      f.length = 40;
      f.verdict = FrameVerdict::kOtherSource;
      f.source = 2;
    } else {
      f.length = 86;
      f.verdict = FrameVerdict::kRecord;
      f.record = ++records;
      f.source = 1;
    }
    frames.frames.push_back(f);
  }
  return frames;
}

void BM_FillModel(benchmark::State& state) {
  const CollectedFrames frames = Frames(state.range(0));
  for (auto _ : state) {
    oribi2::ui::FramesModel model;
    model.Append(frames);
    benchmark::DoNotOptimize(model.rowCount());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FillModel)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// From the menu entry to the first picture of the view.
void BM_OpenView(benchmark::State& state) {
  oribi2::LogDecoder decoder;
  oribi2::ui::BatchModel batch(decoder);
  oribi2::ui::FramesModel model;
  model.Append(Frames(state.range(0)));
  for (auto _ : state) {
    oribi2::ui::FramesDialog dialog(model, batch);
    dialog.show();
    QApplication::processEvents();
    QImage image(dialog.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    dialog.render(&painter);
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_OpenView)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_FilterRejected(benchmark::State& state) {
  oribi2::ui::FramesModel model;
  model.Append(Frames(state.range(0)));
  for (auto _ : state) {
    model.SetFilter(oribi2::ui::kRejectedVerdicts);
    model.SetFilter(oribi2::ui::kAllVerdicts);
    benchmark::DoNotOptimize(model.rowCount());
  }
  state.SetLabel("to rejected and back");
}
BENCHMARK(BM_FilterRejected)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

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
