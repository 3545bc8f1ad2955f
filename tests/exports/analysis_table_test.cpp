// SPDX-License-Identifier: GPL-3.0-or-later
#include "exports/analysis_table.h"

#include <gtest/gtest.h>

#include <charconv>
#include <chrono>
#include <cstdint>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "decoding/channel_table.h"
#include "decoding/channel_values.h"
#include "exports/number_text.h"
#include "support/frames.h"
#include "support/test_support.h"

namespace oribi2 {
namespace {

using testing::ReadFile;
using testing::TempDir;

// RFC 4180 as a reader takes it: fields split at commas, quoted fields with doubled quotes,
// records ended by LF outside quotes.
std::vector<std::vector<std::string>> ParseCsv(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string field;
  bool quoted = false;
  // One pass over the text, with `quoted` as the only state. Inside quotes, a doubled quote adds
  // one quote and skips its partner, a single quote closes the quoting, and commas and LFs are
  // kept as text. Outside quotes, a quote opens quoting, a comma ends the field and LF ends the
  // row.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field.push_back('"');
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field.push_back(c);
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      row.push_back(std::move(field));
      field.clear();
    } else if (c == '\n') {
      row.push_back(std::move(field));
      field.clear();
      rows.push_back(std::move(row));
      row.clear();
    } else {
      field.push_back(c);
    }
  }
  // A row reaches `rows` only at an LF. Text after the last LF would stay in `field` or `row`, so
  // this check catches a file whose final line lacks its LF.
  EXPECT_TRUE(field.empty() && row.empty()) << "the last line lacks its LF";
  return rows;
}

TEST(AnalysisTableTest, CsvFieldsAreQuotedOnlyWhenTheyMustBe) {
  const struct {
    std::string field;
    std::string written;
  } cases[] = {
      {"pass.kss", "pass.kss"},
      {"", ""},
      {"a b;c", "a b;c"},
      {"a,b.kss", "\"a,b.kss\""},
      {"say \"hi\".kss", "\"say \"\"hi\"\".kss\""},
      {"two\nlines", "\"two\nlines\""},
      {"cr\r", "\"cr\r\""},
  };
  // Each field is appended after "x,", which also shows that AppendCsvField adds to the string
  // rather than replacing it. A comma, quote, LF or CR forces quoting, with inner quotes doubled.
  // A space or semicolon does not.
  for (const auto& c : cases) {
    std::string out = "x,";
    AppendCsvField(out, c.field);
    EXPECT_EQ(out, "x," + c.written);
  }
}

TEST(AnalysisTableTest, HeaderNamesEveryChannelWithItsUnit) {
  // The LF is added here because ParseCsv counts a row only when it meets LF.
  const auto rows = ParseCsv(AnalysisTableHeader() + "\n");
  ASSERT_EQ(rows.size(), 1u);
  const auto& h = rows[0];
  // The first five columns are time, time source, log, frame offset and duplicate_of. The channels
  // follow from index 5, and tickcount_hi is channel 0.
  ASSERT_EQ(h.size(), 5u + kChannelCount);
  EXPECT_EQ(std::vector<std::string>(h.begin(), h.begin() + 6),
            (std::vector<std::string>{"utc_time", "time_source", "log", "frame_offset",
                                      "duplicate_of", "tickcount_hi"}));
  EXPECT_EQ(h[5 + channel::kBatteryVoltage], "battery_voltage [V]");
  EXPECT_EQ(h[5 + 7], "array_x_plus_current [mA]");
  EXPECT_EQ(h[5 + 25], "gyroscope_x [deg/s]");
  EXPECT_EQ(h[5 + channel::kHeading], "heading [deg]");
}

// The fast path must write exactly what the 15-digit decimal form gives, for the values the
// channels hold and for values of every magnitude.
TEST(AnalysisTableTest, AppendedGeneralNumberTextIsTheGeneralNumberText) {
  // The fixed values sit at the edges of the 15-digit form: 1e15 - 1 against 1e15,
  // 9.99999999999999e-9 against 1e-8, and 99999999999999.95, which rounds at its 15th digit. They
  // also include negative zero and the smallest subnormal, 5e-324.
  std::vector<double> values = {0.5,    -0.366108, 50,      2.675,   1e15 - 1, 1e15,
                                1e-8,   9.99999999999999e-9, 0.1,     0.3,      1.0 / 3,
                                -2.0 / 3, 123456789012345.6, 99999999999999.95, 4.001977,
                                1e300,  -1e-300, 4294967295.0, -0.0, 5e-324};
  std::mt19937_64 rng(12345);
  std::uniform_real_distribution<double> exponent(-12, 17);
  std::uniform_real_distribution<double> unit(1, 10);
  for (int i = 0; i < 200000; ++i) {
    // A mantissa in [1, 10) times a power of ten from 1e-12 to 1e16, since floor of an exponent in
    // [-12, 17) gives -12 to 16. Every other value is negated.
    const double v = unit(rng) * std::pow(10.0, std::floor(exponent(rng)));
    values.push_back(i % 2 == 0 ? v : -v);
  }
  // Every seventh raw value is put through Calibrate for channels 5 to 16. It is also taken as a
  // signed 16-bit value divided by 1000.
  for (int raw = 0; raw < 65536; raw += 7) {
    for (int ch = 5; ch <= 16; ++ch) values.push_back(Calibrate(Channel(ch), raw));
    values.push_back(static_cast<std::int16_t>(raw) / 1000.0);
  }
  for (const double v : values) {
    std::string out;
    AppendGeneralNumberText(out, v, '.');
    ASSERT_EQ(out, GeneralNumberText(v, '.')) << v;
  }
}

// Each test writes all.csv in a temporary directory from the records in store_, with the log and
// frame offset of each record kept in origins_. The tests call origins_.StartLog before Add, so
// each record belongs to a log.
class AnalysisFileTest : public ::testing::Test {
 protected:
  // Appends a record whose beacon carries `tickcount_hi` as its only value, as the run does.
  void Add(std::uint32_t tickcount_hi, std::int64_t frame_offset,
           RecordTime time = RecordTime(1710498060000, true)) {
    // The beacon is copied into a zeroed FrameBytes, so two Adds with the same tickcount_hi give
    // equal bytes and an equal BeaconHash. The written table then marks the later one as a
    // duplicate.
    const testing::Bytes frame = testing::Beacon(tickcount_hi);
    FrameBytes bytes{};
    std::copy(frame.begin(), frame.end(), bytes.begin());
    store_.Append(bytes, time);
    origins_.Add(frame_offset, BeaconHash(bytes));
  }

  // All records are written with a.kss as the batch's only log. The result must succeed and name
  // out_ as its path before the file is parsed back.
  std::vector<std::vector<std::string>> Write(bool dedupe) {
    const WriteResult result = WriteAnalysisTable(out_, store_, store_.RecordCount(), origins_,
                                                  dedupe, BatchLogs({dir_ / "a.kss"}));
    EXPECT_TRUE(result.ok()) << result.error.message();
    EXPECT_EQ(result.path, out_);
    return ParseCsv(ReadFile(out_));
  }

  TempDir dir_;
  RecordStore store_;
  RecordOrigins origins_;
  std::filesystem::path out_ = dir_ / "all.csv";
};

TEST_F(AnalysisFileTest, DuplicatesAcrossLogsAndWithinOnePointAtTheFirstCopy) {
  origins_.StartLog(dir_ / "a.kss");
  Add(1, 1);
  Add(2, 90);
  Add(1, 179);  // the same beacon twice in one log
  origins_.StartLog(dir_ / "sub" / "b, \"second\".kss");
  Add(2, 1);  // heard by a second station
  Add(3, 90);

  // duplicate_of holds the 1-based record number of the first copy. Record 3 repeats record 1
  // within log a, and record 4 in the second log repeats record 2.
  const auto rows = Write(/*dedupe=*/false);
  ASSERT_EQ(rows.size(), 6u);
  const struct {
    std::string log, offset, duplicate_of, tickcount_hi;
  } expected[] = {{"a.kss", "1", "", "1"},
                  {"a.kss", "90", "", "2"},
                  {"a.kss", "179", "1", "1"},
                  {"b, \"second\".kss", "1", "2", "2"},
                  {"b, \"second\".kss", "90", "", "3"}};
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const auto& row = rows[i + 1];
    ASSERT_EQ(row.size(), 5u + kChannelCount);
    // The log column shows the file name without its "sub" directory. The comma and quotes in the
    // name come back intact through the quoting.
    EXPECT_EQ(row[2], expected[i].log) << i;
    EXPECT_EQ(row[3], expected[i].offset) << i;
    EXPECT_EQ(row[4], expected[i].duplicate_of) << i;
    EXPECT_EQ(row[5], expected[i].tickcount_hi) << i;
    // The values read back as the records hold them, to 15 significant digits.
    for (int ch = 0; ch < kChannelCount; ++ch) {
      const std::string& text = row[static_cast<std::size_t>(5 + ch)];
      double read = 0;
      const auto res = std::from_chars(text.data(), text.data() + text.size(), read);
      ASSERT_EQ(res.ptr, text.data() + text.size()) << text;
      const double held = ChannelValue(store_.Records(static_cast<std::int64_t>(i + 1)), ch);
      // The tolerance is relative, 1e-14 of the held value, so a held zero must read back as
      // exactly zero.
      EXPECT_NEAR(read, held, std::fabs(held) * 1e-14) << "record " << i + 1 << " channel " << ch;
    }
  }
  const std::string text = ReadFile(out_);
  // Lines end in LF alone, never CR LF.
  EXPECT_EQ(text.find('\r'), std::string::npos);
  EXPECT_EQ(text.find(",\n"), std::string::npos) << "no trailing separator";
}

TEST_F(AnalysisFileTest, TheTimeIsTheStampOrElseTheDecodeTime) {
  origins_.StartLog(dir_ / "a.kss");
  // A stamped time is written as "received" and any other as "decoded". 951868799999 ms is the
  // last millisecond of 2000-02-29, so it also checks the leap day.
  Add(1, 1, RecordTime(1710498060000, true));
  Add(2, 90, RecordTime(951868799999, false));
  const auto rows = Write(/*dedupe=*/false);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1][0], "2024-03-15T10:21:00.000Z");
  EXPECT_EQ(rows[1][1], "received");
  EXPECT_EQ(rows[2][0], "2000-02-29T23:59:59.999Z");
  EXPECT_EQ(rows[2][1], "decoded");
}

TEST_F(AnalysisFileTest, DedupeKeepsTheFirstCopyOnly) {
  origins_.StartLog(dir_ / "a.kss");
  Add(1, 1);
  Add(2, 90);
  Add(1, 179);
  origins_.StartLog(dir_ / "b.kss");
  Add(2, 1);
  Add(3, 90);
  const auto rows = Write(/*dedupe=*/true);
  // With dedupe, record 3 (a repeat of 1) and record 4 (a repeat of 2) are dropped. That leaves
  // the header and tickcount_hi 1, 2 and 3 in order, with every duplicate_of empty.
  ASSERT_EQ(rows.size(), 4u);
  for (std::size_t i = 1; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i][5], std::to_string(i)) << "every beacon once, in order";
    EXPECT_EQ(rows[i][4], "");
  }
  EXPECT_EQ(rows[3][2], "b.kss");
}

// Every 16-bit raw value in every channel (the bytes of the channels at even positions come
// swapped), over many blocks of lines: each value is its general number text, and duplicates
// point back across blocks. Then other beacons with the same values, one after another, as
// texts already made are kept and copied.
TEST_F(AnalysisFileTest, EveryRawValueGivesTheGeneralNumberText) {
  origins_.StartLog(dir_ / "a.kss");
  // Each frame carries `raw` in every 16-bit slot from position 21 to 85, and its time is offset
  // by raw. A nonzero before_sample changes a byte outside the channels, so the frame is not a
  // duplicate although its values match.
  auto add = [&](int raw, std::uint8_t before_sample = 0) {
    FrameBytes frame{};
    frame[kFirstSamplePosition - 2] = before_sample;  // in the beacon, in no channel
    for (int pos = 21; pos < 86; pos += 2) testing::PutU16(frame, pos, raw);
    store_.Append(frame, RecordTime(1710498060000 + raw, true));
    origins_.Add(raw, BeaconHash(frame));
  };
  // Raw values 0 to 65535 become records 1 to 65536. Record 65537 repeats raw 0 (record 1) and
  // record 65538 repeats raw 40000 (record 40001), and these two are the only duplicates.
  for (int raw = 0; raw < 65536; ++raw) add(raw);
  add(0);
  add(40000);
  for (std::uint8_t copy = 1; copy <= 3; ++copy) {
    for (const int raw : {7, 1234, 40000}) add(raw, copy);
  }

  ASSERT_TRUE(WriteAnalysisTable(out_, store_, store_.RecordCount(), origins_, false,
                                 BatchLogs({dir_ / "a.kss"}))
                  .ok());
  const std::string text = ReadFile(out_);
  std::size_t at = text.find('\n') + 1;  // past the header
  for (std::int64_t i = 1; i <= store_.RecordCount(); ++i) {
    const std::size_t end = text.find('\n', at);
    ASSERT_NE(end, std::string::npos) << "record " << i;
    const std::string_view line(text.data() + at, end - at);
    std::size_t values = 0;
    // This skips the five leading columns. None of them holds a comma here, because the log name
    // is a.kss.
    for (int comma = 0; comma < 5; ++comma) values = line.find(',', values) + 1;
    std::string expected;
    for (int ch = 0; ch < kChannelCount; ++ch) {
      if (ch > 0) expected.push_back(',');
      expected += GeneralNumberText(ChannelValue(store_.Records(i), ch), '.');
    }
    ASSERT_EQ(line.substr(values), expected) << "record " << i;
    // The part before the values ends with the duplicate_of field between its two commas. It is
    // empty except for records 65537 and 65538.
    std::string duplicate_of = i == 65537 ? ",1," : i == 65538 ? ",40001," : ",,";
    ASSERT_TRUE(line.substr(0, values).ends_with(duplicate_of)) << line.substr(0, values);
    at = end + 1;
  }
  EXPECT_EQ(at, text.size());

  ASSERT_TRUE(WriteAnalysisTable(out_, store_, store_.RecordCount(), origins_, true,
                                 BatchLogs({dir_ / "a.kss"}))
                  .ok());
  // The same lines without the two copies.
  std::size_t cut = 0;
  // The header and the 65536 lines after it are kept. The next two lines are the copies 65537 and
  // 65538 that dedupe removes, and every later line stays.
  for (int line = 0; line < 65537; ++line) cut = text.find('\n', cut) + 1;
  std::size_t after_copies = cut;
  for (int line = 0; line < 2; ++line) after_copies = text.find('\n', after_copies) + 1;
  EXPECT_EQ(ReadFile(out_), text.substr(0, cut) + text.substr(after_copies));
}

// Writing the table over a log of its own batch must fail and leave that log's bytes as they were.
TEST_F(AnalysisFileTest, NeverWrittenOverALogOfTheBatch) {
  testing::WriteFile(dir_ / "a.kss", std::string("log"));
  out_ = dir_ / "a.kss";
  const WriteResult result =
      WriteAnalysisTable(out_, store_, 0, origins_, false, BatchLogs({dir_ / "a.kss"}));
  EXPECT_FALSE(result.ok());
  EXPECT_EQ(ReadFile(dir_ / "a.kss"), "log");
}

}  // namespace
}  // namespace oribi2
