// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "decoding/acceptance.h"
#include "decoding/decoder.h"
#include "decoding/record_origins.h"
#include "decoding/time_source.h"
#include "exports/batch_logs.h"
#include "batch/run_failure.h"

namespace oribi2 {

class ByteSource;

// Told about the progress of every decode run, in the order listeners were added.
class DecodeRunListener {
 public:
  virtual ~DecodeRunListener() = default;
  virtual void RunStarted() = 0;
  // After every ReadFrame, once the frame (if any) has been through acceptance.
  virtual void FrameDone() = 0;
  // Last thing a run that ended normally does, after its table has been written.
  virtual void RunFinished(std::int64_t record_count) = 0;
};

// What a front end can show about a run.
struct RunReport {
  std::filesystem::path log;
  AcceptanceCounts counts;
  std::vector<RunFailure> failures;
  std::optional<std::filesystem::path> table;  // set when the table was written
  bool ended_normally = false;
};

// Decodes log files into the records of a batch, one run per log: opens the log, reads and
// accepts its frames, tells the listeners, writes the log's table and reports the run. Holds
// the decoder, the batch's logs and the listeners for the program's whole life; create one per
// front end.
class LogDecoder {
 public:
  // `time` must outlive the decoder; null means the system clock in the C++ user locale.
  explicit LogDecoder(TimeSource* time = nullptr) : decoder_(time) {}

  const Decoder& Core() const { return decoder_; }
  // For a live session, which feeds the batch piece by piece: the decoder, and the origins
  // when they are kept (null otherwise).
  Decoder& LiveDecoder() { return decoder_; }
  RecordOrigins* LiveOrigins() { return keep_origins_ ? &origins_ : nullptr; }
  TimeSource& Time() const { return decoder_.Time(); }
  const RecordStore& Store() const { return decoder_.Store(); }
  std::int64_t RecordCount() const { return decoder_.RecordCount(); }
  const TelemetryRecord& Records(std::int64_t i) const { return decoder_.Records(i); }
  // Starts a batch: RecordCount() becomes 0. Only whoever starts a batch calls it.
  void StartBatch() {
    decoder_.StartBatch();
    origins_.Clear();
  }

  // Whether runs note where each record came from and the hash of its beacon (Origins()), for
  // the analysis table. Off by default: it costs memory per record. Set before a batch.
  void KeepRecordOrigins(bool keep) { keep_origins_ = keep; }
  const RecordOrigins& Origins() const { return origins_; }

  // The logs of the batch, queued ones included, which no output may replace. They hold until
  // the next call, for the exports after the batch too; every log a run reads joins them.
  void SetBatchLogs(const std::vector<std::filesystem::path>& logs) {
    batch_logs_ = BatchLogs(logs);
  }
  const BatchLogs& Logs() const { return batch_logs_; }
  // A log known by its identity alone, such as a file given as standard input.
  void AddBatchLog(const FileIdentity& log) { batch_logs_.Add(log); }

  // Whether each run writes its log's table (on by default). Without the tables a batch costs
  // time in proportion to its records, not to the square of its logs.
  void WriteTables(bool write) { write_tables_ = write; }

  // Decimal separator of the number texts in the files a run writes.
  void SetDecimalSeparator(char separator) { decimal_separator_ = separator; }
  char DecimalSeparator() const { return decimal_separator_; }

  // Whether a run writes its table on a second thread while it reads the log (the default) or
  // on its own thread after the log; the table's bytes and the run's outcome are the same.
  void SetTableThread(bool on) { table_thread_ = on; }

  // The listener is not owned; it must stay alive while runs are made.
  void AddRunListener(DecodeRunListener* listener) { listeners_.push_back(listener); }

  // Decodes one log into the store and writes its table beside it. False when a failure ended
  // the run before its first record, or memory ran out at any point (kOutOfMemory, with the
  // run's temporary files removed); LastRun() says what happened either way.
  bool DecodeLogFile(const std::filesystem::path& path);
  // The same for a log read from an open stream (standard input) and known as `name`. It has
  // no folder, so no table is written for it, whatever WriteTables() says.
  bool DecodeLogStream(std::FILE* in, const std::filesystem::path& name);
  const RunReport& LastRun() const { return last_run_; }

  // How far the run in progress has read its log: bytes read and the log's size (0 when not
  // known). Both 0 between runs.
  struct Progress {
    std::int64_t bytes_read = 0;
    std::int64_t log_size = 0;
  };
  Progress RunProgress() const;

  // Channel `ch`'s value in records 1 to RecordCount(), in record order: what a chart draws.
  std::vector<double> ChannelValues(int ch) const;

  // Asks the run in progress to stop after the current frame, without a table (the program is
  // ending). Its DecodeLogFile then returns false.
  void AbandonRun() { abandon_ = true; }

 private:
  bool DecodeCatchingMemory(const std::filesystem::path& path, std::FILE* in);
  bool Decode(const std::filesystem::path& path, std::FILE* in);

  Decoder decoder_;
  RecordOrigins origins_;
  bool keep_origins_ = false;
  bool write_tables_ = true;
  char decimal_separator_ = '.';
  std::vector<DecodeRunListener*> listeners_;
  RunReport last_run_;
  BatchLogs batch_logs_;
  bool abandon_ = false;
  bool table_thread_ = true;
  const ByteSource* reading_ = nullptr;
  std::int64_t reading_size_ = 0;
};

}  // namespace oribi2
