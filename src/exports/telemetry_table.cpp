// SPDX-License-Identifier: GPL-3.0-or-later
#include "exports/telemetry_table.h"

#include <cstring>
#include <utility>

#include "decoding/channel_table.h"
#include "decoding/channel_values.h"
#include "exports/number_text.h"
#include "exports/output_path.h"

namespace oribi2 {

namespace {
constexpr int kTableChannels = 29;  // 0 to 28: the computed channels are left out
}

std::string TelemetryTableHeader() {
  std::string header;
  for (int ch = 0; ch < kTableChannels; ++ch) {
    header += Channel(ch).label;
    header += ';';
  }
  return header;
}

namespace {

// Channels whose values are whole numbers below 2^33 in magnitude: counters, bytes and the
// magnetometer. Their fixed text is the number and ".00", written without a double's rounding.
constexpr bool WholeChannel(int ch) {
  const Calibration c = Channel(ch).calibration;
  return c == Calibration::kRaw || (c == Calibration::kTimes && Channel(ch).factor == 10.0);
}

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Decimal places of a channel whose values are whole hundredths or thousandths; 0 otherwise.
constexpr int ScaledDecimals(int ch) {
  const ChannelInfo& info = Channel(ch);
  if (info.calibration != Calibration::kDividedBy) return 0;
  return info.factor == 100.0 ? 2 : info.factor == 1000.0 ? 3 : 0;
}

// `cents` / 100 with two decimals, after a minus when `negative` and not zero.
char* WriteCents(char* out, std::uint64_t cents, bool negative, char decimal_separator) {
  if (negative && cents != 0) *out++ = '-';
  std::uint64_t whole = cents / 100;
  char digits[24];
  char* p = digits + sizeof digits;
  while (whole >= 100) {
    p -= 2;
    std::memcpy(p, &kDigitPairs[whole % 100 * 2], 2);
    whole /= 100;
  }
  if (whole >= 10) {
    p -= 2;
    std::memcpy(p, &kDigitPairs[whole * 2], 2);
  } else {
    *--p = static_cast<char>('0' + whole);
  }
  const auto length = static_cast<std::size_t>(digits + sizeof digits - p);
  std::memcpy(out, p, length);
  out += length;
  *out++ = decimal_separator;
  std::memcpy(out, &kDigitPairs[cents % 100 * 2], 2);
  return out + 2;
}

// A whole number of hundredths or thousandths: its 15-digit form is the exact decimal, so two
// decimals are its hundredths, thousandths rounded half away from zero.
char* WriteScaledFixedText(char* out, double value, int decimals, char decimal_separator) {
  const double scaled = (value < 0 ? -value : value) * (decimals == 2 ? 100 : 1000) + 0.5;
  auto units = static_cast<std::uint64_t>(scaled);
  if (decimals == 3) units = (units + 5) / 10;
  return WriteCents(out, units, value < 0, decimal_separator);
}

char* WriteWholeFixedText(char* out, double value, char decimal_separator) {
  auto magnitude = static_cast<std::uint64_t>(value < 0 ? -value : value);
  if (value < 0 && magnitude != 0) *out++ = '-';
  char digits[24];
  char* p = digits + sizeof digits;
  while (magnitude >= 100) {
    p -= 2;
    std::memcpy(p, &kDigitPairs[magnitude % 100 * 2], 2);
    magnitude /= 100;
  }
  if (magnitude >= 10) {
    p -= 2;
    std::memcpy(p, &kDigitPairs[magnitude * 2], 2);
  } else {
    *--p = static_cast<char>('0' + magnitude);
  }
  const auto length = static_cast<std::size_t>(digits + sizeof digits - p);
  std::memcpy(out, p, length);
  out += length;
  *out++ = decimal_separator;
  *out++ = '0';
  *out++ = '0';
  return out;
}

// One field and its ";" at `out`; null when the value needs the string path.
template <int Ch>
char* WriteTableField(char* out, double value, char decimal_separator) {
  if constexpr (WholeChannel(Ch)) {
    out = WriteWholeFixedText(out, value, decimal_separator);
  } else if constexpr (ScaledDecimals(Ch) != 0) {
    out = WriteScaledFixedText(out, value, ScaledDecimals(Ch), decimal_separator);
  } else {
    out = WriteFixedTextFast(out, value, decimal_separator);
    if (out == nullptr) return nullptr;
  }
  *out = ';';
  return out + 1;
}

}  // namespace

void AppendTelemetryTableLine(std::string& block, const TelemetryRecord& record,
                              char decimal_separator) {
  const auto values = ChannelValues<kTableChannels>(record);
  // Fields are written straight into room made at the end of the block; the rare value that
  // needs decimal rounding goes through the string path.
  constexpr std::size_t kRoom = kTableChannels * (kFixedTextFastRoom + 1) + 2;
  std::size_t used = block.size();
  block.resize(used + kRoom);
  char* p = block.data() + used;
  const bool fast = [&]<int... ch>(std::integer_sequence<int, ch...>) {
    return ((p = WriteTableField<ch>(p, values[ch], decimal_separator)) && ...);
  }(std::make_integer_sequence<int, kTableChannels>());
  if (!fast) {
    block.resize(used);
    for (int ch = 0; ch < kTableChannels; ++ch) {
      AppendFixedText(block, values[static_cast<std::size_t>(ch)], decimal_separator);
      block.push_back(';');
    }
    block.append("\r\n");
    return;
  }
  *p++ = '\r';
  *p++ = '\n';
  block.resize(static_cast<std::size_t>(p - block.data()));
}

TelemetryTableWriter::TelemetryTableWriter(const std::filesystem::path& log, char decimal_separator,
                                           const BatchLogs& logs)
    : out_(DerivedOutputPath(log, kTableSuffix), logs), decimal_separator_(decimal_separator) {
  out_.WriteLine(TelemetryTableHeader());
}

void TelemetryTableWriter::Write(std::span<const TelemetryRecord> records) {
  for (const TelemetryRecord& record : records) {
    if (!out_.ok()) return;
    AppendTelemetryTableLine(out_.Block(), record, decimal_separator_);
    out_.BlockWritten();
  }
}

WriteResult WriteTelemetryTable(const std::filesystem::path& log, const RecordStore& store,
                                std::int64_t count, char decimal_separator, const BatchLogs& logs) {
  TelemetryTableWriter out(log, decimal_separator, logs);
  for (std::int64_t i = 1; i <= count;) {
    const auto records = store.Contiguous(i, count - i + 1);
    out.Write(records);
    i += static_cast<std::int64_t>(records.size());
  }
  return out.Commit();
}

}  // namespace oribi2
