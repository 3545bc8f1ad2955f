// SPDX-License-Identifier: GPL-3.0-or-later
// Every file the decoder writes, compared byte for byte with the files kept in
// tests/data/outputs: the sample pass, generated passes with damaged framing, and a log of extreme
// raw values, each in the C locale and in a German one. ORIBI2_WRITE_OUTPUTS=1 writes the files
// instead (only when a change of output is intended).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <locale>
#include <random>
#include <string>
#include <vector>

#include "decoding/channel_table.h"
#include "decoding/channel_values.h"
#include "exports/analysis_table.h"
#include "exports/display_text.h"
#include "exports/mag_table.h"
#include "exports/tlm_report.h"
#include "loggen/log_generator.h"
#include "batch/batch.h"
#include "support/frames.h"
#include "support/test_support.h"

namespace oribi2 {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;
using testing::ZoneScope;

// Decoding stamps records one second apart from a fixed start; texts as the locale writes them.
class SteppingTimeSource : public TimeSource {
 public:
  explicit SteppingTimeSource(const std::locale& locale) : formatter_(locale) {}
  TimePoint Now() override {
    now_ += std::chrono::seconds(1);
    return now_;
  }
  std::string Format(TimePoint time) override { return formatter_.Format(time); }

 private:
  RecordTimeFormatter formatter_;
  TimePoint now_{std::chrono::seconds(1394014530)};
};

struct LocaleCase {
  const char* name;
  const char* locale;
  char separator;
};

const LocaleCase kLocales[] = {{"c", "C", '.'}, {"de", "de_DE.UTF-8", ','}};

// Beacons whose sample bytes take the readers' extremes: all zero, all one, the sign bits,
// the largest signed values, the magnetometer's zero X and Y (the heading carried over) and
// random bytes.
Bytes ExtremeLog() {
  const Bytes base = loggen::BeaconFrame({});
  std::vector<Bytes> frames;
  auto with_sample = [&](auto byte_at) {
    Bytes frame = base;
    frame.resize(kLastSamplePosition);
    for (int pos = 21; pos <= kLastSamplePosition; ++pos) {
      frame[static_cast<std::size_t>(pos - 1)] = static_cast<std::uint8_t>(byte_at(pos));
    }
    frames.push_back(frame);
  };
  for (const int b : {0x00, 0xFF, 0x80, 0x7F, 0x01, 0xFE}) {
    with_sample([b](int) { return b; });
  }
  with_sample([](int pos) { return pos % 2 == 1 ? 0x80 : 0x00; });
  with_sample([](int pos) { return pos % 2 == 1 ? 0x7F : 0xFF; });
  with_sample([](int pos) { return pos % 2 == 1 ? 0xFF : 0x7F; });
  with_sample([](int pos) { return pos % 2 == 1 ? 0x00 : 0x80; });
  std::mt19937 random(20240315);
  for (int i = 0; i < 180; ++i) {
    Bytes frame = base;
    frame.resize(kLastSamplePosition);
    for (int pos = 21; pos <= kLastSamplePosition; ++pos) {
      frame[static_cast<std::size_t>(pos - 1)] = static_cast<std::uint8_t>(random());
    }
    // Every fourth beacon has X = Y = 0 (the heading of the one before it), some only one of
    // them.
    if (i % 4 == 0) {
      for (int pos = 73; pos <= 76; ++pos) frame[static_cast<std::size_t>(pos - 1)] = 0;
    } else if (i % 4 == 1) {
      frame[72] = frame[73] = 0;
    } else if (i % 8 == 2) {
      frame[74] = frame[75] = 0;
    }
    frames.push_back(frame);
  }
  return testing::KissLog(frames);
}

struct Scenario {
  const char* name;
  std::vector<std::pair<std::string, Bytes>> logs;
  std::vector<std::int64_t> reported;  // records whose TLM report is written; 0: the last
  bool duplicates = false;             // whether the analysis table is also written deduplicated
};

std::vector<Scenario> Scenarios() {
  std::vector<Scenario> out;
  const std::string sample = ReadFile(ORIBI2_SAMPLE_LOG);
  out.push_back({"sample", {{"pass.kss", Bytes(sample.begin(), sample.end())}}, {1, 42, 0}});

  loggen::PassOptions first;
  first.beacons = 120;
  first.seed = 11;
  first.other_stations = true;
  first.timestamps = true;
  first.awkward = true;
  // A second station that heard most of the same pass: duplicates for the analysis table.
  loggen::PassOptions second = first;
  second.beacons = 80;
  second.timestamps = false;
  second.drop_every = 4;
  out.push_back({"damaged",
                 {{"north.kss", loggen::GeneratePass(first)}, {"south.kss", loggen::GeneratePass(second)}},
                 {1, 100, 0},
                 true});

  out.push_back({"extreme", {{"extreme.kss", ExtremeLog()}}, {1, 2, 3, 4, 7, 10, 100}});
  return out;
}

PanelRows PanelFor(const TelemetryRecord& record, char separator) {
  PanelRows rows;
  for (int ch = 0; ch < kReportChannels; ++ch) {
    rows[static_cast<std::size_t>(ch)] = {std::string(Channel(ch).label),
                                          DisplayText(ch, ChannelValue(record, ch), separator),
                                          std::string(Channel(ch).unit)};
  }
  return rows;
}

// The outputs of one scenario in one locale, by the name they are kept under.
std::vector<std::pair<std::string, std::string>> Outputs(const Scenario& scenario,
                                                         const LocaleCase& locale) {
  const TempDir dir;
  SteppingTimeSource time{std::locale(locale.locale)};
  Batch decoder(&time);
  decoder.SetDecimalSeparator(locale.separator);
  decoder.KeepRecordOrigins(true);
  std::vector<fs::path> logs;
  for (const auto& [name, bytes] : scenario.logs) {
    logs.push_back(dir / name);
    WriteFile(logs.back(), bytes);
  }
  decoder.SetBatchLogs(logs);
  decoder.StartBatch();

  std::vector<std::pair<std::string, std::string>> out;
  for (const fs::path& log : logs) {
    EXPECT_TRUE(decoder.DecodeLogFile(log)) << log;
    const fs::path table = fs::path(log).replace_extension(".csv");
    out.emplace_back(table.filename().string(), ReadFile(table));
  }
  const fs::path& last = logs.back();
  const std::string stem = last.stem().string();
  EXPECT_TRUE(WriteMagTable(last, decoder.Store(), decoder.RecordCount(), time,
                            locale.separator, decoder.Logs())
                  .ok());
  out.emplace_back(stem + "_mag.csv", ReadFile(dir / (stem + "_mag.csv")));
  for (std::int64_t n : scenario.reported) {
    if (n == 0) n = decoder.RecordCount();
    EXPECT_LE(n, decoder.RecordCount());
    EXPECT_TRUE(
        WriteTlmReport(last, PanelFor(decoder.Records(n), locale.separator), decoder.Logs()).ok());
    out.emplace_back(stem + "_" + std::to_string(n) + ".tlm", ReadFile(dir / (stem + ".tlm")));
  }
  // The analysis table does not depend on the locale: one kept file serves both.
  for (const bool dedupe : {false, true}) {
    if (dedupe && !scenario.duplicates) break;
    const fs::path analysis = dir / "analysis.csv";
    EXPECT_TRUE(WriteAnalysisTable(analysis, decoder.Store(), decoder.RecordCount(),
                                   decoder.Origins(), dedupe, decoder.Logs())
                    .ok());
    out.emplace_back(dedupe ? "../analysis_dedupe.csv" : "../analysis.csv", ReadFile(analysis));
  }
  return out;
}

TEST(OutputIdentityTest, EveryOutputIsByteForByteTheKeptOne) {
  // A zone with summer time, so that local times cross an offset change.
  const ZoneScope zone("CET-1CEST,M3.5.0,M10.5.0/3");
  const bool write = std::getenv("ORIBI2_WRITE_OUTPUTS") != nullptr;
  const fs::path kept = ORIBI2_KEPT_OUTPUTS;
  for (const Scenario& scenario : Scenarios()) {
    for (const LocaleCase& locale : kLocales) {
      // The German locale is part of the test machine (scripts/install-deps.sh makes it).
      ASSERT_NO_THROW(std::locale(locale.locale)) << locale.locale;
      const fs::path folder = kept / scenario.name / locale.name;
      for (const auto& [name, text] : Outputs(scenario, locale)) {
        SCOPED_TRACE(folder / name);
        if (write) {
          fs::create_directories(folder);
          if (name.starts_with("../") && locale.separator != '.') continue;
          WriteFile(folder / name, text);
          continue;
        }
        ASSERT_TRUE(fs::exists(folder / name));
        // Not EXPECT_EQ on the whole texts: a difference is shown by its first line.
        const std::string expected = ReadFile(folder / name);
        if (text == expected) continue;
        std::size_t at = 0;
        while (at < text.size() && at < expected.size() && text[at] == expected[at]) ++at;
        const std::size_t line_start = expected.rfind('\n', at == 0 ? 0 : at - 1);
        const std::size_t from = line_start == std::string::npos ? 0 : line_start + 1;
        ADD_FAILURE() << "first difference at byte " << at << "\nkept:    "
                      << expected.substr(from, expected.find('\n', at) - from) << "\nwritten: "
                      << text.substr(from, text.find('\n', at) - from);
      }
    }
  }
}

}  // namespace
}  // namespace oribi2
