// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "decoding/acceptance.h"
#include "decoding/decoder.h"
#include "decoding/record_origins.h"
#include "decoding/time_source.h"
#include "exports/batch_logs.h"
#include "limits/limits.h"
#include "exports/write_result.h"
#include "live/live_session.h"
#include "batch/failure.h"

namespace oribi2 {

class ByteSource;

struct RunReport;

// Told about the progress of every decode run, in the order listeners were added.
class DecodeRunListener {
 public:
  virtual ~DecodeRunListener() = default;
  // In a batch of logs (DecodeBatch), before the run of log `index` (0-based) of `count`.
  virtual void LogStarting(std::size_t /*index*/, std::size_t /*count*/,
                           const std::filesystem::path& /*log*/) {}
  virtual void RunStarted() = 0;
  // After every ReadFrame, once the frame (if any) has been through acceptance.
  virtual void FrameDone() = 0;
  // Last thing a run that ended normally does, after its table has been written.
  virtual void RunFinished(std::int64_t record_count) = 0;
  // In a batch of logs, after every run, whatever its end.
  virtual void RunReported(const RunReport& /*run*/) {}
};

// What a front end can show about a run.
struct RunReport {
  std::filesystem::path log;
  AcceptanceCounts counts;
  std::vector<Failure> failures;
  std::optional<std::filesystem::path> table;  // set when the table was written
  bool ended_normally = false;
};

// A log of a batch: a file, or an open stream (standard input) known by `path`.
struct BatchLog {
  std::filesystem::path path;
  std::FILE* stream = nullptr;
};

// What a batch of logs came to.
struct BatchReport {
  std::vector<RunReport> runs;  // one per log decoded, in order
  // Every run ended normally and the batch reached its last log.
  bool ended_normally = false;
  // The log whose failure ended the batch early; none when it went on to the end or the
  // program ended it.
  std::optional<std::filesystem::path> ended_at;
  std::int64_t Rejected() const;
};

// What the end of a live session came to.
struct SessionEnd {
  std::filesystem::path file;  // the capture, or the followed log: outputs are named after it
  bool captured = false;       // from a TNC, captured (not a followed log)
  // A capture that received nothing is not kept.
  bool nothing_received = false;
  std::int64_t beacons = 0;
  std::int64_t frames = 0;    // received, reception stamps not counted
  std::int64_t rejected = 0;  // reception stamps not counted
  std::optional<std::filesystem::path> table;  // set when the table was written
  // The rescue capture that holds the received bytes the capture could not take, and how many.
  std::optional<std::filesystem::path> rescue;
  std::int64_t rescued_bytes = 0;
  // Bytes that could not be captured (kNotCaptured), a table not written (kNotWritten).
  std::vector<Failure> failures;
  std::vector<LiveEvent> events;  // the session's last events, oldest first
};

// What both front ends say of a rescue capture: "N received bytes that could not be captured
// are in the rescue capture FILE".
std::string RescueMessage(const std::filesystem::path& rescue, std::int64_t bytes);

// The outputs of a batch asked for at its end, named after `named_after` (the last log, or a
// session's file).
struct OutputRequest {
  std::filesystem::path named_after;
  bool mag = false;
  std::optional<std::int64_t> report;  // the record of the TLM report
  std::optional<std::filesystem::path> analysis_file;
  std::ostream* analysis_stream = nullptr;  // the analysis table to a stream instead
  bool dedupe = false;
  const Limits* limits = nullptr;
};

// The name of a stream (standard output) in a failure to write to it.
inline constexpr std::string_view kStandardOutputName = "standard output";

// What the outputs asked for came to, in the order they were written (magnetometer table,
// report, analysis table).
struct OutputReport {
  std::vector<std::filesystem::path> written;
  std::vector<Failure> failures;
};

// A batch's whole life, for both front ends: decodes a list of logs as one batch, one run per
// log (opens the log, reads and accepts its frames, tells the listeners, writes the log's table
// and reports the run), or receives a live session into the batch and ends it; then writes the
// outputs asked for. Every outcome is a value: the front ends show them and write nothing
// themselves. Holds the decoder, the batch's logs and the listeners for the program's whole
// life; create one per front end.
class Batch {
 public:
  // `time` must outlive the batch; null means the system clock in the C++ user locale.
  explicit Batch(TimeSource* time = nullptr);
  ~Batch();
  Batch(const Batch&) = delete;
  Batch& operator=(const Batch&) = delete;

  // Starts a new batch of `logs` and decodes them in order, until a run fails before its first
  // record (or memory runs out) or AbandonRun() is called. A log with a stream is read from it
  // and gets no table. The file `input` reads (the program's standard input), if any, is a log
  // of the batch too, whether a log is read from it or not: no output replaces it. The
  // listeners hear of every log and every run.
  BatchReport DecodeBatch(const std::vector<BatchLog>& logs, std::FILE* input = nullptr);

  // Starts a live session into a new batch; the batch's logs become none but the session's
  // file. The session is the batch's until EndSession(); the front end feeds it.
  LiveSession& StartSession(LiveSession::Options options);
  LiveSession* Session() { return session_.get(); }
  // Ends the session: a frame in progress makes no record (in the capture too), the capture
  // is written, forced to disk and closed; bytes it could not take are reported, never
  // dropped unsaid. With `write_table` the table of the session's records is written beside
  // its file when there is one (a capture with bytes on disk, a followed log): the records stay
  // the batch's even where their bytes could not be captured.
  SessionEnd EndSession(bool write_table);

  // The outputs of the batch, each whole or not at all, never over a log of the batch; memory
  // running out for one fails that one alone.
  OutputReport WriteOutputs(const OutputRequest& request);
  // One output each, for a front end that asks for them one at a time.
  WriteResult WriteTable(const std::filesystem::path& log);
  WriteResult WriteMagTable(const std::filesystem::path& named_after);
  WriteResult WriteReport(const std::filesystem::path& named_after, std::int64_t record);
  WriteResult WriteAnalysisTable(const std::filesystem::path& file, bool dedupe,
                                 const Limits* limits);

  const Decoder& Core() const { return decoder_; }
  // For a live session, which feeds the batch piece by piece: the decoder, and the origins
  // when they are kept (null otherwise).
  Decoder& LiveDecoder() { return decoder_; }
  RecordOrigins* LiveOrigins() { return keep_origins_ ? &origins_ : nullptr; }
  TimeSource& Time() const { return decoder_.Time(); }
  const RecordStore& Store() const { return decoder_.Store(); }
  // The batch's store for a reader on another thread: it reads the records published so far
  // (RecordCount() with acquire), and a new batch leaves it untouched.
  std::shared_ptr<const RecordStore> SharedStore() const { return decoder_.SharedStore(); }
  std::int64_t RecordCount() const { return decoder_.RecordCount(); }
  const TelemetryRecord& Records(std::int64_t i) const { return decoder_.Records(i); }
  // Starts a batch: RecordCount() becomes 0. Only whoever starts a batch calls it.
  void StartBatch() {
    decoder_.StartBatch();
    origins_.Clear();
  }

  // Told of every beacon that becomes a record, in runs over logs and in live sessions alike.
  void SetBeaconListener(BeaconListener* listener) { decoder_.SetBeaconListener(listener); }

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
  // Told of every frame of the runs and live sessions from now on, with its verdict; null for
  // none (the default, which costs nothing). Not owned. A frame's number counts from 1 in its
  // log, or in a live session.
  void SetFrameListener(FrameListener* listener) { decoder_.SetFrameListener(listener); }

  // Decodes one log into the batch and writes its table beside it. False when a failure ended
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
  // ending), and a batch of logs to start no other run. Its DecodeLogFile then returns false.
  void AbandonRun() {
    abandon_ = true;
    abandon_batch_ = true;
  }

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
  bool abandon_batch_ = false;
  std::unique_ptr<LiveSession> session_;
  bool table_thread_ = true;
  const ByteSource* reading_ = nullptr;
  std::int64_t reading_size_ = 0;
};

}  // namespace oribi2
