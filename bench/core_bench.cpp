// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding and table-writing speed of the core, on a generated pass held in memory.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "decoding/channel_table.h"
#include "decoding/decoder.h"
#include "limits/limits.h"
#include "exports/telemetry_table.h"
#include "loggen/log_generator.h"
#include "batch/batch.h"

namespace {

// Builds a pass of `beacons` beacons with the generator's frames from other stations and its
// reception stamps switched on, so decoding also meets frames that are skipped or not taken as
// records.
std::vector<std::uint8_t> MakePass(std::int64_t beacons) {
  oribi2::loggen::PassOptions options;
  options.beacons = beacons;
  options.other_stations = true;
  options.timestamps = true;
  return oribi2::loggen::GeneratePass(options);
}

// The stream is a temporary, so it is closed and flushed at the end of this statement, before any
// caller decodes the file.
void WriteLog(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// Reader and acceptance over bytes in memory: the decode without file I/O or table.
void BM_DecodeFrames(benchmark::State& state) {
  const auto bytes = MakePass(state.range(0));
  oribi2::Decoder decoder;
  for (auto _ : state) {
    // Each round starts a batch and reads from a new MemorySource over the same bytes, so every
    // iteration decodes the pass from its first byte.
    decoder.StartBatch();
    oribi2::MemorySource source(bytes);
    // A do-while reads at least one frame even from an empty pass; frames reported as skipped
    // never reach AcceptFrame, and every other status does.
    do {
      const auto status = decoder.Reader().ReadFrame(source);
      if (status != oribi2::FrameStatus::kSkipped) decoder.AcceptFrame(status);
    } while (!source.EndReached());
    benchmark::DoNotOptimize(decoder.RecordCount());
  }
  // Items count beacons only, while bytes cover the whole pass, stamps and other stations' frames
  // included.
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_DecodeFrames)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_WriteTelemetryTable(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / "oribi2-bench";
  std::filesystem::create_directories(dir);
  const auto log = dir / "pass.kss";
  // The log is written and decoded once, outside the timed loop, so only the table writing is
  // measured.
  WriteLog(log, MakePass(state.range(0)));
  oribi2::Batch decoder;
  decoder.StartBatch();
  decoder.DecodeLogFile(log);
  for (auto _ : state) {
    const oribi2::WriteResult table = oribi2::WriteTelemetryTable(
        log, decoder.Store(), decoder.RecordCount(), '.', decoder.Logs());
    // After SkipWithError the loop stops at its next check, so a failed write ends the benchmark.
    if (!table.ok()) state.SkipWithError(table.error.message().c_str());
  }
  state.SetItemsProcessed(state.iterations() * decoder.RecordCount());
  // Removes the folder and everything the runs left in it.
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_WriteTelemetryTable)->Arg(100000)->Unit(benchmark::kMillisecond);

// The whole run as the batch tool does it: file, decode, table.
void BM_DecodeLogFile(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / "oribi2-bench-run";
  std::filesystem::create_directories(dir);
  const auto log = dir / "pass.kss";
  const auto bytes = MakePass(state.range(0));
  WriteLog(log, bytes);
  oribi2::Batch decoder;
  for (auto _ : state) {
    decoder.StartBatch();
    // The whole decode of the file is timed on each round, the same Batch being restarted every
    // time.
    if (!decoder.DecodeLogFile(log)) state.SkipWithError("run failed");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_DecodeLogFile)->Arg(100000)->Unit(benchmark::kMillisecond);

// The values of every record judged against limits, as --limits does: on every channel
// (argument 31), or on the seven channels of docs/limits-example.toml (argument 7).
void BM_JudgeLimits(benchmark::State& state) {
  oribi2::Decoder decoder;
  // One million beacons are decoded once before timing; the argument chooses the limits, not the
  // size.
  const auto bytes = MakePass(1'000'000);
  oribi2::MemorySource source(bytes);
  do {
    const auto status = decoder.Reader().ReadFrame(source);
    if (status != oribi2::FrameStatus::kSkipped) decoder.AcceptFrame(status);
  } while (!source.EndReached());
  oribi2::Limits limits;
  // An argument equal to kChannelCount sets limits on every channel; any other value takes the
  // five channels below, which with the two set after the branch makes 5 + 2 = 7.
  if (state.range(0) == oribi2::kChannelCount) {
    for (int ch = 0; ch < oribi2::kChannelCount; ++ch) {
      limits.Set(ch, {-1e12, -1e11, 1e11, 1e12});
    }
  } else {
    for (const int ch : {15, 16, 17, 27, 28}) limits.Set(ch, {-1e12, -1e11, 1e11, 1e12});
  }
  // Crossed often, in both directions: the battery voltage and the radio's temperature.
  limits.Set(oribi2::channel::kBatteryVoltage, {3.5, 3.63, 4.1, 4.2});
  limits.Set(18, {-20, -10, 28, 30});
  for (auto _ : state) {
    // A new tally each round; records are numbered from 1 through RecordCount inclusive.
    oribi2::LimitTally tally;
    for (std::int64_t n = 1; n <= decoder.RecordCount(); ++n) {
      tally.Add(limits, decoder.Records(n), n);
    }
    // Reading one count of the tally keeps the judging from being optimized away.
    benchmark::DoNotOptimize(tally.Of(18).red);
  }
  state.SetItemsProcessed(state.iterations() * decoder.RecordCount());
}
BENCHMARK(BM_JudgeLimits)->Arg(31)->Arg(7)->Unit(benchmark::kMillisecond);

}  // namespace

// Supplies main, which parses the benchmark flags and runs every registered benchmark.
BENCHMARK_MAIN();
