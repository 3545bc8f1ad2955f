// SPDX-License-Identifier: GPL-3.0-or-later
#include "exports/telemetry_table.h"

#include <array>
#include <bit>
#include <cstring>
#include <utility>

#include "decoding/channel_table.h"
#include "decoding/channel_values.h"
#include "exports/calibrated_texts.h"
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

// The number of decimal digits of n, at least 1.
inline int DecimalDigits(std::uint64_t n) {
  static constexpr std::uint64_t kPowersOfTen[] = {1,           10,           100,
                                            1000,        10000,        100000,
                                            1000000,     10000000,     100000000,
                                            1000000000,  10000000000,  100000000000,
                                            1000000000000, 10000000000000, 100000000000000,
                                            1000000000000000, 10000000000000000,
                                            100000000000000000, 1000000000000000000,
                                            10000000000000000000u};
  // bit_width * 1233 / 4096 is log10 of the bit width's power of two, off by at most one.
  const int estimate = (std::bit_width(n) * 1233) >> 12;
  const int digits = estimate + 1 - (n < kPowersOfTen[estimate] ? 1 : 0);
  return digits > 1 ? digits : 1;
}

// The digits of n ending at `end`, two at a time, byte by byte: copies into a buffer of their
// own would be checked calls under _FORTIFY_SOURCE.
void WriteDigitsBackwards(char* end, std::uint64_t n) {
  char* p = end;
  while (n >= 100) {
    const char* pair = &kDigitPairs[n % 100 * 2];
    *--p = pair[1];
    *--p = pair[0];
    n /= 100;
  }
  if (n >= 10) {
    *--p = kDigitPairs[n * 2 + 1];
    *--p = kDigitPairs[n * 2];
  } else {
    *--p = static_cast<char>('0' + n);
  }
}

// `cents` / 100 with two decimals, after a minus when `negative` and not zero.
char* WriteCents(char* out, std::uint64_t cents, bool negative, char decimal_separator) {
  if (negative && cents != 0) *out++ = '-';
  const std::uint64_t whole = cents / 100;
  char* const point = out + DecimalDigits(whole);
  WriteDigitsBackwards(point, whole);
  point[0] = decimal_separator;
  point[1] = kDigitPairs[cents % 100 * 2];
  point[2] = kDigitPairs[cents % 100 * 2 + 1];
  return point + 3;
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
  const auto magnitude = static_cast<std::uint64_t>(value < 0 ? -value : value);
  if (value < 0 && magnitude != 0) *out++ = '-';
  char* const point = out + DecimalDigits(magnitude);
  WriteDigitsBackwards(point, magnitude);
  point[0] = decimal_separator;
  point[1] = '0';
  point[2] = '0';
  return point + 3;
}

thread_local CalibratedTexts<kFixedTextFastRoom> t_calibrated_texts;

// The fixed text of a calibrated channel; null when it needs the string path.
template <int Ch>
char* WriteCalibratedFixedText(char* out, double value, const TelemetryRecord& record,
                               char decimal_separator) {
  const std::uint32_t raw = CalibratedRaw<Ch>(record);
  const std::uint32_t key =
      (raw + 1) | static_cast<std::uint32_t>(static_cast<unsigned char>(decimal_separator)) << 17;
  auto& entry = t_calibrated_texts.Of(Ch, raw);
  if (entry.key == key) {
    std::memcpy(out, entry.text, sizeof entry.text);  // within the field's room
    return out + entry.length;
  }
  char* const end = WriteFixedTextFast(out, value, decimal_separator);
  if (end == nullptr) return nullptr;
  entry.key = key;
  entry.length = static_cast<std::uint8_t>(end - out);
  std::memcpy(entry.text, out, sizeof entry.text);
  return end;
}

// One field and its ";" at `out`; null when the value needs the string path.
template <int Ch>
char* WriteTableField(char* out, double value, const TelemetryRecord& record,
                      char decimal_separator) {
  if constexpr (WholeChannel(Ch)) {
    out = WriteWholeFixedText(out, value, decimal_separator);
  } else if constexpr (ScaledDecimals(Ch) != 0) {
    out = WriteScaledFixedText(out, value, ScaledDecimals(Ch), decimal_separator);
  } else if constexpr (CalibratedChannel(Ch)) {
    out = WriteCalibratedFixedText<Ch>(out, value, record, decimal_separator);
    if (out == nullptr) return nullptr;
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
    return ((p = WriteTableField<ch>(p, values[ch], record, decimal_separator)) && ...);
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
