// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes through the whole core: the KISS reader, acceptance with reception stamps,
// the channel fill, and every text made from a record, the analysis table's line with its
// UTC time, numbers, quoted log name and beacon hash included. The input's first bytes also
// serve as a log's name, as it is printed and as the analysis table writes it. The bytes are read twice, in one block
// and in small chunks, and both readings must give the same frames and the same records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale>
#include <span>
#include <string>
#include <vector>

#include "decoding/byte_source.h"
#include "decoding/channel_table.h"
#include "decoding/utc_text.h"
#include "decoding/channel_values.h"
#include "decoding/decoder.h"
#include "decoding/record_origins.h"
#include "decoding/time_source.h"
#include "exports/analysis_table.h"
#include "exports/display_text.h"
#include "exports/mag_table.h"
#include "exports/number_text.h"
#include "exports/telemetry_table.h"
#include "exports/tlm_report.h"

namespace {

using oribi2::TimePoint;

// Chunks of 1 to 16 bytes, their sizes drawn from `seed`.
class ChunkedSource final : public oribi2::ByteSource {
 public:
  ChunkedSource(std::span<const std::uint8_t> bytes, std::uint32_t seed)
      : bytes_(bytes), state_(seed) {}

 private:
  bool Refill() override {
    if (offset_ >= bytes_.size()) return false;
    state_ = state_ * 1103515245u + 12345u;
    std::size_t n = 1 + (state_ >> 16) % 16;
    if (n > bytes_.size() - offset_) n = bytes_.size() - offset_;
    pos_ = bytes_.data() + offset_;
    end_ = pos_ + n;
    offset_ += n;
    return true;
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t offset_ = 0;
  std::uint32_t state_;
};

// A clock that stands still, with the front ends' record time text.
class StillClock final : public oribi2::TimeSource {
 public:
  TimePoint Now() override { return TimePoint(std::chrono::milliseconds(1394014530000)); }
  std::string Format(TimePoint time) override { return formatter_.Format(time); }

 private:
  oribi2::RecordTimeFormatter formatter_{std::locale::classic()};
};

struct Frame {
  oribi2::FrameStatus status;
  std::int64_t length;
  bool malformed;
  bool accepted;
  std::vector<std::uint8_t> bytes;
  bool operator==(const Frame&) const = default;
};

std::vector<Frame> Decode(oribi2::ByteSource& source, oribi2::Decoder& decoder) {
  std::vector<Frame> frames;
  decoder.Reader().ClearEscapePending();
  do {
    const oribi2::FrameStatus status = decoder.Reader().ReadFrame(source);
    const bool accepted = status != oribi2::FrameStatus::kSkipped && decoder.AcceptFrame(status);
    const auto& buffer = decoder.Reader().FrameBuffer();
    frames.push_back({status, decoder.Reader().FramePos(), decoder.Reader().Malformed(), accepted,
                      std::vector<std::uint8_t>(buffer.begin(),
                                                buffer.begin() + decoder.Reader().FrameLength())});
  } while (!source.EndReached());
  return frames;
}

void Check(bool condition) {
  if (!condition) std::abort();
}

std::size_t Count(const std::string& text, char c) {
  std::size_t n = 0;
  for (const char x : text) n += x == c ? 1 : 0;
  return n;
}

void CheckTexts(const oribi2::TelemetryRecord& record) {
  for (const char separator : {'.', ','}) {
    std::string line;
    oribi2::AppendTelemetryTableLine(line, record, separator);
    // 29 fields, each followed by ";", whatever the values.
    Check(Count(line, ';') == 29 && line.size() >= 2 && line.substr(line.size() - 2) == "\r\n");
    // Every field the fixed text of its value, whichever path wrote it.
    std::string fields;
    for (int ch = 0; ch <= 28; ++ch) {
      oribi2::AppendFixedText(fields, oribi2::ChannelValue(record, ch), separator);
      fields.push_back(';');
    }
    Check(line == fields + "\r\n");
    static StillClock clock;
    const std::string time = clock.Text(record.time);
    const std::string mag = oribi2::MagTableLine(time, record, separator);
    Check(Count(mag, ';') == Count(time, ';') + 5);
    const auto values = oribi2::ChannelValues(record);
    oribi2::PanelRows rows;
    for (int ch = 0; ch < oribi2::kReportChannels; ++ch) {
      const oribi2::ChannelInfo& info = oribi2::Channel(ch);
      rows[static_cast<std::size_t>(ch)] = {
          std::string(info.label),
          oribi2::DisplayText(ch, values[static_cast<std::size_t>(ch)], separator),
          std::string(info.unit)};
    }
    Check(oribi2::TlmReportLines(rows).size() == 17);
  }
  for (int ch = 0; ch < oribi2::kChannelCount; ++ch) {
    oribi2::DisplayText(ch, oribi2::ChannelValue(record, ch), '.');
  }
  oribi2::UptimeText(oribi2::ChannelValue(record, oribi2::channel::kTickCountLow));
}

bool ValidUtf8(const std::string& text) { return oribi2::EscapeInvalidUtf8(text) == text; }

// Fields of a CSV line (without its LF), quoted fields taken whole.
std::size_t CsvFields(std::string_view line) {
  std::size_t fields = 1;
  bool quoted = false;
  for (const char c : line) {
    if (c == '"') quoted = !quoted;
    if (c == ',' && !quoted) ++fields;
  }
  Check(!quoted);
  return fields;
}

// A name of any bytes: printed on one line of printable UTF-8, written into the analysis
// table as UTF-8 and as one field.
std::string CheckName(std::string_view name) {
  const std::string printed = oribi2::EscapeControls(name);
  Check(ValidUtf8(printed) && printed.find_first_of("\r\n") == std::string::npos);
  Check(printed.find("\xc2\x85") == std::string::npos &&
        printed.find("\xe2\x80\xa8") == std::string::npos);
  std::string field;
  oribi2::AppendCsvField(field, oribi2::EscapeInvalidUtf8(name));
  Check(ValidUtf8(field) && CsvFields(field) == 1);
  return field;
}

void CheckAnalysisLine(const oribi2::TelemetryRecord& record, const std::string& log_field,
                       const oribi2::FrameBytes& frame) {
  std::string line;
  oribi2::AppendAnalysisTableLine(line, record, &log_field, oribi2::BeaconHash(frame) % 1000, 1);
  Check(!line.empty() && line.back() == '\n' && ValidUtf8(line));
  line.pop_back();
  Check(CsvFields(line) == 5 + oribi2::kChannelCount);
  const std::string time = oribi2::UtcText(record.time.Millis(), oribi2::UtcForm::kIso);
  Check(line.compare(0, time.size(), time) == 0 && line[time.size()] == ',');
  // The values, the line's last fields, are their general number texts.
  const auto values = oribi2::ChannelValues(record);
  std::string expected;
  for (const double value : values) {
    expected.push_back(',');
    expected += oribi2::GeneralNumberText(value, '.');
  }
  Check(line.size() >= expected.size() &&
        line.compare(line.size() - expected.size(), expected.size(), expected) == 0);
  // The fast number path writes what the general one does.
  for (const double value : values) {
    char text[oribi2::kGeneralNumberTextFastRoom];
    if (char* end = oribi2::WriteGeneralNumberTextFast(text, value, '.')) {
      Check(std::string(text, end) == oribi2::GeneralNumberText(value, '.'));
    }
  }
}

// Number and time texts of any bit pattern, not only of values a frame can give.
void CheckNumberTexts(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return;
  double value = 0;
  std::memcpy(&value, data, sizeof value);
  oribi2::GeneralNumberText(value, '.');
  oribi2::IntegerText(value);
  const std::string fixed = oribi2::FixedText(value, ',');
  Check(Count(fixed, ';') == 0);
  std::int64_t millis = 0;
  std::memcpy(&millis, data, sizeof millis);
  static StillClock clock;
  Check(!clock.Format(TimePoint(std::chrono::milliseconds(millis))).empty());
  Check(oribi2::UtcText(millis, oribi2::UtcForm::kIso).size() >= 24);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static StillClock clock;
  const std::span<const std::uint8_t> bytes(data, size);

  oribi2::Decoder whole(&clock);
  oribi2::MemorySource block(bytes);
  const std::vector<Frame> frames = Decode(block, whole);

  oribi2::Decoder chunked(&clock);
  const std::uint32_t seed = size > 0 ? data[size - 1] : 0;
  ChunkedSource pieces(bytes, seed);
  Check(Decode(pieces, chunked) == frames);

  const std::string log_field =
      CheckName(std::string_view(reinterpret_cast<const char*>(data), size < 24 ? size : 24));
  Check(whole.RecordCount() == chunked.RecordCount());
  Check(whole.Counts().stamps_out_of_range == chunked.Counts().stamps_out_of_range);
  for (std::int64_t i = 1; i <= whole.RecordCount(); ++i) {
    const oribi2::TelemetryRecord& a = whole.Records(i);
    const oribi2::TelemetryRecord& b = chunked.Records(i);
    Check(a.time == b.time);
    Check(a.heading == b.heading && a.sample == b.sample);
    CheckTexts(a);
    CheckAnalysisLine(a, log_field, whole.Reader().FrameBuffer());
  }
  CheckNumberTexts(data, size);
  return 0;
}
