#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "decoding/acceptance.h"
#include "decoding/batch_logs.h"
#include "decoding/kiss_reader.h"
#include "decoding/record_store.h"
#include "decoding/time_source.h"

namespace oribi2 {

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

// One failure of a run: the file it concerns, what failed and the system's reason.
struct RunFailure {
  std::filesystem::path file;
  std::string what;
  std::string reason;
};

// What a front end can show about a run.
struct RunReport {
  std::filesystem::path log;
  AcceptanceCounts counts;
  std::vector<RunFailure> failures;
  std::optional<std::filesystem::path> table;  // set when the table was written
  bool ended_normally = false;
};

// The decoder's state for the program's whole life: the KISS reader with its frame buffer, the
// record store, the last heading and the listeners. Create one per front end.
class Decoder {
 public:
  // `time` must outlive the decoder; null means the system clock in the C++ user locale.
  explicit Decoder(TimeSource* time = nullptr);

  const RecordStore& Store() const { return store_; }
  std::int64_t RecordCount() const { return store_.RecordCount(); }
  const TelemetryRecord& Records(std::int64_t i) const { return store_.Records(i); }
  // Starts a batch: RecordCount() becomes 0. Only whoever starts a batch calls it.
  void StartBatch() { store_.Reset(); }
  // The logs of the batch, queued ones included, which no output may replace. They hold until
  // the next call, for the exports after the batch too; every log a run reads joins them.
  void SetBatchLogs(const std::vector<std::filesystem::path>& logs) {
    batch_logs_ = BatchLogs(logs);
  }
  const BatchLogs& Logs() const { return batch_logs_; }

  KissReader& Reader() { return reader_; }
  const KissReader& Reader() const { return reader_; }
  double LastHeading() const { return last_heading_; }

  // Examines the frame that the reader holds (`status` is Complete or CutOff) and appends it as
  // a record when it is a complete beacon of the spacecraft. Counts every frame.
  bool AcceptFrame(FrameStatus status);
  const AcceptanceCounts& Counts() const { return counts_; }
  void ResetCounts() { counts_ = {}; }

  // Decimal separator of the number texts in the files a run writes.
  void SetDecimalSeparator(char separator) { decimal_separator_ = separator; }
  char DecimalSeparator() const { return decimal_separator_; }

  // The listener is not owned; it must stay alive while runs are made.
  void AddRunListener(DecodeRunListener* listener) { listeners_.push_back(listener); }

  // Decodes one log into the store and writes its table beside it. False when a failure ended
  // the run before its first record; LastRun() says what happened either way.
  bool DecodeLogFile(const std::filesystem::path& path);
  const RunReport& LastRun() const { return last_run_; }

  // Asks the run in progress to stop after the current frame, without a table (the program is
  // ending). Its DecodeLogFile then returns false.
  void AbandonRun() { abandon_ = true; }

 private:
  std::optional<TimePoint> ReceptionTime() const;

  KissReader reader_;
  RecordStore store_;
  double last_heading_ = 0;
  AcceptanceCounts counts_;
  TimeSource* time_;
  // Made only when no clock is given: reading the user locale takes a while.
  std::unique_ptr<SystemTimeSource> system_time_;
  // Reception time given by a command-9 frame, for the frame right after it only.
  std::optional<TimePoint> pending_stamp_;
  char decimal_separator_ = '.';
  std::vector<DecodeRunListener*> listeners_;
  RunReport last_run_;
  BatchLogs batch_logs_;
  bool abandon_ = false;
};

}  // namespace oribi2
