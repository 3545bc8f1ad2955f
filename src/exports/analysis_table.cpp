// SPDX-License-Identifier: GPL-3.0-or-later
#include "exports/analysis_table.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <ostream>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "decoding/channel_table.h"
#include "decoding/channel_values.h"
#include "exports/calibrated_texts.h"
#include "exports/display_text.h"
#include "exports/number_text.h"
#include "exports/text_file_writer.h"

namespace oribi2 {
namespace {


void AppendDigits(std::string& out, std::int64_t value, int width) {
  char text[24];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  const auto length = static_cast<int>(end - text);
  if (length < width) out.append(static_cast<std::size_t>(width - length), '0');
  out.append(text, end);
}

void AppendInteger(std::string& out, std::int64_t value) { AppendDigits(out, value, 0); }

// The first record with each beacon hash, looked up in an open-addressing table of record
// numbers: about 5 bytes per record beside the 8 of the hash column.
class FirstWithHash {
 public:
  explicit FirstWithHash(std::int64_t records)
      : slots_(static_cast<std::size_t>(records + records / 3 + 1), 0) {}

  // The first record before `record` whose beacon has the same hash, or 0 when it is the
  // first; records are offered in order.
  std::int64_t Offer(const RecordOrigins& origins, std::int64_t record) {
    const std::uint64_t hash = origins.Hash(record);
    std::size_t i = static_cast<std::size_t>(hash % slots_.size());
    for (;;) {
      const std::uint32_t held = slots_[i];
      if (held == 0) {
        slots_[i] = static_cast<std::uint32_t>(record);
        return 0;
      }
      if (origins.Hash(held) == hash) return held;
      if (++i == slots_.size()) i = 0;
    }
  }

 private:
  std::vector<std::uint32_t> slots_;
};

}  // namespace

void AppendCsvField(std::string& out, std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += field;
    return;
  }
  out.push_back('"');
  for (const char c : field) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

std::string AnalysisTableHeader(bool with_limits) {
  std::string header = "utc_time,time_source,log,frame_offset,duplicate_of";
  for (int ch = 0; ch < kChannelCount; ++ch) {
    std::string column(kChannelColumns[static_cast<std::size_t>(ch)]);
    if (const std::string_view unit = Channel(ch).unit; !unit.empty()) {
      column += " [";
      column += unit;
      column += ']';
    }
    header.push_back(',');
    AppendCsvField(header, column);
  }
  if (with_limits) header += ",out_of_limits";
  return header;
}

namespace {

// The decimal text of n / 10^decimals without trailing zeros: for values that are a whole
// number of hundredths or thousandths, their 15-digit text, since a double holds any decimal
// of up to 15 digits closer than half its 15th digit.
char* WriteScaledDecimal(char* out, std::int64_t n, int decimals) {
  if (n < 0) {
    *out++ = '-';
    n = -n;
  }
  std::int64_t scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  out = std::to_chars(out, out + 24, n / scale).ptr;
  std::int64_t fraction = n % scale;
  if (fraction == 0) return out;
  *out++ = '.';
  while (fraction % 10 == 0) {
    fraction /= 10;
    --decimals;
  }
  char* const end = out + decimals;
  for (char* p = end; p != out; fraction /= 10) *--p = static_cast<char>('0' + fraction % 10);
  return end;
}

// Decimal places of a channel whose values are whole hundredths or thousandths; 0 otherwise.
constexpr int ScaledDecimals(int ch) {
  const ChannelInfo& info = Channel(ch);
  if (info.calibration != Calibration::kDividedBy) return 0;
  return info.factor == 100.0 ? 2 : info.factor == 1000.0 ? 3 : 0;
}

// Channels whose values are whole numbers: counters, bytes and the magnetometer.
constexpr bool WholeChannel(int ch) {
  const ChannelInfo& info = Channel(ch);
  return info.calibration == Calibration::kRaw ||
         (info.calibration == Calibration::kTimes && info.factor == 10.0);
}

// The general number text of a value, by the fast path where it can.
char* WriteGeneralNumber(char* out, double value) {
  if (char* end = WriteGeneralNumberTextFast(out, value, '.')) return end;
  const std::string slow = GeneralNumberText(value, '.');
  std::memcpy(out, slow.data(), slow.size());
  return out + slow.size();
}

thread_local CalibratedTexts<27> t_calibrated_texts;

template <int Ch>
char* WriteCalibratedField(char* out, double value, const TelemetryRecord& record) {
  const std::uint32_t raw = CalibratedRaw<Ch>(record);
  auto& entry = t_calibrated_texts.Of(Ch, raw);
  if (entry.key == raw + 1) {
    std::memcpy(out, entry.text, sizeof entry.text);  // within the field's room
    return out + entry.length;
  }
  char* const end = WriteGeneralNumber(out, value);
  const auto length = static_cast<std::size_t>(end - out);
  if (length <= sizeof entry.text) {
    entry.key = raw + 1;
    entry.length = static_cast<std::uint8_t>(length);
    std::memcpy(entry.text, out, length);
  }
  return end;
}

// A channel's general number text after its ",", from its value alone.
template <int Ch>
char* WriteChannelValue(char* out, double value) {
  *out++ = ',';
  if constexpr (WholeChannel(Ch)) {
    return std::to_chars(out, out + 24, static_cast<std::int64_t>(value)).ptr;
  } else if constexpr (ScaledDecimals(Ch) != 0) {
    constexpr double kScale = Channel(Ch).factor;
    const double scaled = value * kScale;
    return WriteScaledDecimal(
        out, static_cast<std::int64_t>(scaled < 0 ? scaled - 0.5 : scaled + 0.5),
        ScaledDecimals(Ch));
  } else {
    return WriteGeneralNumber(out, value);
  }
}

// The same for a record's value, the calibrated ones copied where they were made before.
template <int Ch>
char* WriteChannelField(char* out, double value, const TelemetryRecord& record) {
  if constexpr (CalibratedChannel(Ch)) {
    *out++ = ',';
    return WriteCalibratedField<Ch>(out, value, record);
  } else {
    return WriteChannelValue<Ch>(out, value);
  }
}

// Room for a line's values, and for the names of its channels beyond a red limit.
constexpr std::size_t kValuesRoom = kChannelCount * (kGeneralNumberTextFastRoom + 1) + 1;
constexpr std::size_t kOutOfLimitsRoom = [] {
  std::size_t room = 1;
  for (const std::string_view name : kChannelColumns) room += name.size() + 1;
  return room;
}();

struct TableParts {
  const RecordStore& store;
  const RecordOrigins& origins;
  const std::vector<std::string>& log_fields;
  std::int64_t with_origin;
  const Limits* limits;
};

// The lines of records first to first + duplicate_of.size() - 1, appended to `out`; a record
// with duplicate_of -1 is left out.
void FormatLines(const TableParts& parts, std::int64_t first,
                 const std::vector<std::int64_t>& duplicate_of, std::string& out) {
  for (std::size_t k = 0; k < duplicate_of.size(); ++k) {
    if (duplicate_of[k] < 0) continue;
    const std::int64_t i = first + static_cast<std::int64_t>(k);
    if (i <= parts.with_origin) {
      const RecordOrigin& origin = parts.origins.Origin(i);
      AppendAnalysisTableLine(out, parts.store.Records(i), &parts.log_fields[origin.log],
                              origin.frame_offset, duplicate_of[k], parts.limits);
    } else {
      AppendAnalysisTableLine(out, parts.store.Records(i), nullptr, 0, duplicate_of[k],
                              parts.limits);
    }
  }
}

// Records formatted at once by one thread: enough to make the hand-over cheap.
constexpr std::int64_t kChunkRecords = 2048;

}  // namespace

void AppendAnalysisNumber(std::string& out, int ch, double value) {
  using Writer = char* (*)(char*, double);
  static constexpr auto kWriters = []<int... c>(std::integer_sequence<int, c...>) {
    return std::array<Writer, kChannelCount>{&WriteChannelValue<c>...};
  }(std::make_integer_sequence<int, kChannelCount>());
  char text[kGeneralNumberTextFastRoom + 2];
  char* const end = kWriters[static_cast<std::size_t>(ch)](text, value);
  out.append(text + 1, end);  // without the field's ","
}

void AppendAnalysisTableLine(std::string& out, const TelemetryRecord& record,
                             const std::string* log_field, std::int64_t frame_offset,
                             std::int64_t duplicate_of, const Limits* limits) {
  out += UtcText(record.time.Millis(), UtcForm::kIso);
  out += record.time.FromStamp() ? ",received," : ",decoded,";
  if (log_field != nullptr) {
    out += *log_field;
    out.push_back(',');
    AppendInteger(out, frame_offset);
  } else {
    out.push_back(',');
  }
  out.push_back(',');
  if (duplicate_of != 0) AppendInteger(out, duplicate_of);
  // The values straight into room at the line's end.
  const auto values = ChannelValues(record);
  const std::size_t used = out.size();
  out.resize(used + kValuesRoom + (limits != nullptr ? kOutOfLimitsRoom : 0));
  char* p = out.data() + used;
  [&]<int... ch>(std::integer_sequence<int, ch...>) {
    ((p = WriteChannelField<ch>(p, values[ch], record)), ...);
  }(std::make_integer_sequence<int, kChannelCount>());
  if (limits != nullptr) {
    *p++ = ',';
    // Names without commas or quotes: the field needs no quoting.
    bool first = true;
    for (std::uint32_t red = limits->JudgeRecord(record).red; red != 0; red &= red - 1) {
      if (!first) *p++ = ' ';
      const std::string_view name = ChannelColumnName(std::countr_zero(red));
      p = std::copy(name.begin(), name.end(), p);
      first = false;
    }
  }
  *p++ = '\n';
  out.resize(static_cast<std::size_t>(p - out.data()));
}

namespace {

// Makes the lines of a table's records in chunks on this thread and a helper, and writes the
// chunks in order on this thread, while the helper goes on making the chunks that follow: the
// disk is given text as fast as two cores make it. The duplicates of each chunk are found as
// it is taken, so in record order.
class ChunkedLines {
 public:
  ChunkedLines(const TableParts& parts, std::int64_t count, bool dedupe)
      : parts_(parts),
        count_(count),
        dedupe_(dedupe),
        chunks_((count + kChunkRecords - 1) / kChunkRecords),
        first_(parts.with_origin) {}
  ~ChunkedLines() { StopHelper(); }
  ChunkedLines(const ChunkedLines&) = delete;
  ChunkedLines& operator=(const ChunkedLines&) = delete;

  // Writes every chunk through `out` (see FillAnalysisTable); stops early when out fails.
  template <class Writer>
  void WriteAll(Writer& out) {
    if (chunks_ > 1) {
      try {
        helper_ = std::thread([this] { Help(); });
      } catch (const std::system_error&) {
        // One thread then: this one makes every chunk.
      }
    }
    std::unique_lock lock(mutex_);
    // A chunk that failed is never written, nor any after it.
    while (written_ < chunks_ && out.ok() && !failed_) {
      Slot& next = slots_[static_cast<std::size_t>(written_ % kSlots)];
      if (next.state == Slot::kDone) {
        std::string text = std::move(next.text);
        lock.unlock();
        // The chunk's text becomes the block to write: no copy where the block is empty.
        if (out.Block().empty()) {
          out.Block().swap(text);
        } else {
          out.Block() += text;
        }
        out.BlockWritten();
        text.clear();
        lock.lock();
        next.text = std::move(text);  // its room serves a later chunk
        next.state = Slot::kFree;
        ++written_;
        changed_.notify_all();
        continue;
      }
      if (!MakeOne(lock)) changed_.wait(lock);
    }
    const bool out_of_memory = out_of_memory_;
    const std::exception_ptr failure = failure_;
    lock.unlock();
    StopHelper();
    if (out_of_memory) throw std::bad_alloc();
    if (failure) std::rethrow_exception(failure);
  }

 private:
  // Chunks made ahead of the one written next, at most.
  static constexpr std::int64_t kSlots = 6;

  struct Slot {
    enum State { kFree, kTaken, kDone };
    State state = kFree;
    std::string text;
    std::vector<std::int64_t> duplicate_of;
  };

  void Help() {
    std::unique_lock lock(mutex_);
    while (!stop_ && !failed_ && taken_ < chunks_) {
      if (!MakeOne(lock)) changed_.wait(lock);
    }
  }

  // Takes the next chunk when it has room and makes its lines; false when there was none to
  // take. Called and returns with the lock held.
  bool MakeOne(std::unique_lock<std::mutex>& lock) {
    if (taken_ >= chunks_ || taken_ >= written_ + kSlots) return false;
    const std::int64_t chunk = taken_++;
    Slot& slot = slots_[static_cast<std::size_t>(chunk % kSlots)];
    slot.state = Slot::kTaken;
    const std::int64_t from = 1 + chunk * kChunkRecords;
    try {
      FindDuplicates(from, slot.duplicate_of);
      lock.unlock();
      slot.text.clear();
      FormatLines(parts_, from, slot.duplicate_of, slot.text);
      lock.lock();
    } catch (const std::bad_alloc&) {
      // Kept as a flag: keeping the exception itself could need memory.
      if (!lock.owns_lock()) lock.lock();
      out_of_memory_ = true;
      failed_ = true;
    } catch (...) {
      if (!lock.owns_lock()) lock.lock();
      failure_ = std::current_exception();
      failed_ = true;
    }
    slot.state = Slot::kDone;
    changed_.notify_all();
    return true;
  }

  // With the lock held, as the chunks are taken in order.
  void FindDuplicates(std::int64_t from, std::vector<std::int64_t>& duplicate_of) {
    const std::int64_t to = std::min(count_, from + kChunkRecords - 1);
    duplicate_of.resize(static_cast<std::size_t>(to - from + 1));
    for (std::int64_t i = from; i <= to; ++i) {
      const std::int64_t d = i <= parts_.with_origin ? first_.Offer(parts_.origins, i) : 0;
      duplicate_of[static_cast<std::size_t>(i - from)] = dedupe_ && d != 0 ? -1 : d;
    }
  }

  void StopHelper() {
    if (!helper_.joinable()) return;
    {
      const std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    helper_.join();
  }

  const TableParts& parts_;
  const std::int64_t count_;
  const bool dedupe_;
  const std::int64_t chunks_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::array<Slot, kSlots> slots_;
  FirstWithHash first_;
  std::int64_t taken_ = 0;
  std::int64_t written_ = 0;
  bool stop_ = false;
  bool failed_ = false;
  bool out_of_memory_ = false;
  std::exception_ptr failure_;
  std::thread helper_;
};

// Writes the table through `out`, which has Block(), BlockWritten() and ok() as the text file
// writer has them.
template <class Writer>
void FillAnalysisTable(Writer& out, const RecordStore& store, std::int64_t count,
                       const RecordOrigins& origins, bool dedupe, const Limits* limits) {
  out.Block() += AnalysisTableHeader(limits != nullptr);
  out.Block().push_back('\n');

  // Each log's name once, quoted as the table needs it.
  std::vector<std::string> log_fields;
  for (const std::filesystem::path& log : origins.Logs()) {
    log_fields.emplace_back();
    const std::u8string name = log.filename().u8string();
    AppendCsvField(log_fields.back(),
                   EscapeInvalidUtf8(std::string_view(reinterpret_cast<const char*>(name.data()),
                                                      name.size())));
  }
  const std::int64_t with_origin = origins.Count() < count ? origins.Count() : count;
  const TableParts parts{store, origins, log_fields, with_origin, limits};
  ChunkedLines lines(parts, count, dedupe);
  lines.WriteAll(out);
}

// Blocks of the table into a stream.
class StreamBlocks {
 public:
  explicit StreamBlocks(std::ostream& out) : out_(out) {}
  std::string& Block() { return block_; }
  void BlockWritten() {
    if (block_.size() >= kBlockSize) Flush();
  }
  void Flush() {
    if (ok()) out_.write(block_.data(), static_cast<std::streamsize>(block_.size()));
    block_.clear();
  }
  bool ok() const { return out_.good(); }

 private:
  static constexpr std::size_t kBlockSize = 1 << 16;
  std::ostream& out_;
  std::string block_;
};

}  // namespace

WriteResult WriteAnalysisTable(const std::filesystem::path& path, const RecordStore& store,
                               std::int64_t count, const RecordOrigins& origins, bool dedupe,
                               const BatchLogs& logs, const Limits* limits) {
  TextFileWriter out(path, logs);
  FillAnalysisTable(out, store, count, origins, dedupe, limits);
  return out.Commit();
}

bool WriteAnalysisTable(std::ostream& out, const RecordStore& store, std::int64_t count,
                        const RecordOrigins& origins, bool dedupe, const Limits* limits) {
  StreamBlocks blocks(out);
  FillAnalysisTable(blocks, store, count, origins, dedupe, limits);
  blocks.Flush();
  out.flush();
  return out.good();
}

}  // namespace oribi2
