// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/batch.h"

#include <charconv>
#include <exception>
#include <new>
#include <optional>
#include <ostream>

#include "decoding/byte_source.h"
#include "decoding/channel_values.h"
#include "exports/analysis_table.h"
#include "exports/display_text.h"
#include "exports/mag_table.h"
#include "exports/output_path.h"
#include "exports/telemetry_table.h"
#include "exports/tlm_report.h"
#include "batch/table_thread.h"

namespace oribi2 {

namespace {
// Records handed to the table thread at once: enough to make the hand-over cheap, few enough
// to keep it busy while the log is read.
constexpr std::int64_t kTableBlock = 4096;
}  // namespace

// The time source goes to the decoder alone; Time() reads it back through decoder_.
Batch::Batch(TimeSource* time) : decoder_(time) {}

Batch::~Batch() = default;

// Sums the rejected count of each run in order; a batch with no runs gives 0.
std::int64_t BatchReport::Rejected() const {
  std::int64_t rejected = 0;
  for (const RunReport& run : runs) rejected += run.counts.Rejected();
  return rejected;
}

// Logs named by path enter the batch logs together, before any run, so an output written by the
// first run already avoids every later queued log. Stream logs and the input file are known by
// identity only, and one whose identity IdentityOf cannot give is left out.
BatchReport Batch::DecodeBatch(const std::vector<BatchLog>& logs, std::FILE* input) {
  StartBatch();
  std::vector<std::filesystem::path> files;
  for (const BatchLog& log : logs) {
    if (log.stream == nullptr) files.push_back(log.path);
  }
  // SetBatchLogs replaces the whole set, so it must come before the AddBatchLog calls below or
  // they would be lost.
  SetBatchLogs(files);
  // A file given as a stream is a log of the batch like any other.
  for (const BatchLog& log : logs) {
    if (log.stream == nullptr) continue;
    if (const auto identity = IdentityOf(log.stream)) AddBatchLog(*identity);
  }
  if (input != nullptr) {
    if (const auto identity = IdentityOf(input)) AddBatchLog(*identity);
  }
  // Cleared here, so an AbandonRun() from before this call does not stop this batch; one made
  // during it stays set.
  abandon_batch_ = false;
  BatchReport report;
  for (std::size_t i = 0; i < logs.size(); ++i) {
    // Listeners hear LogStarting even for a log that the abandon check below then leaves unread.
    for (DecodeRunListener* l : listeners_) l->LogStarting(i, logs.size(), logs[i].path);
    // Checked before each run: after AbandonRun() no further log starts, and ended_at stays empty
    // because the program ended the batch.
    if (abandon_batch_) return report;
    const bool ok = logs[i].stream != nullptr ? DecodeLogStream(logs[i].stream, logs[i].path)
                                              : DecodeLogFile(logs[i].path);
    // Every exit of Decode, out of memory included, fills last_run_, so each log that was tried
    // adds exactly one run.
    report.runs.push_back(last_run_);
    for (DecodeRunListener* l : listeners_) l->RunReported(last_run_);
    // A false run ends the batch. Example: logs A, B, C with B unopenable gives runs A and B,
    // ended_at B, and C is never read.
    if (!ok) {
      if (!abandon_batch_) report.ended_at = logs[i].path;
      return report;
    }
  }
  report.ended_normally = true;
  return report;
}

// The old session goes before StartBatch resets the decoder it was fed through; then the new
// session's file is the only batch log.
LiveSession& Batch::StartSession(LiveSession::Options options) {
  session_.reset();
  StartBatch();
  session_ = std::make_unique<LiveSession>(LiveDecoder(), LiveOrigins(), std::move(options));
  SetBatchLogs({session_->RecordsFile()});
  return *session_;
}

// Without a session this returns a default SessionEnd: no file, no table, no failures.
SessionEnd Batch::EndSession(bool write_table) {
  SessionEnd end;
  if (!session_) return end;
  LiveSession& session = *session_;
  // The counts, events and capture figures below are read only after the stream has ended and the
  // session stopped, so they are final.
  session.EndStream();
  session.Stop();
  end.events = session.TakeEvents();
  end.file = session.RecordsFile();
  end.beacons = session.Beacons();
  end.frames = session.Frames();
  const AcceptanceCounts& c = decoder_.Counts();
  // Rejections counted as rejected_command9 are left out of the session's total.
  end.rejected = c.Rejected() - c.rejected_command9;
  const CaptureLog* capture = session.Capture();
  end.captured = capture != nullptr;
  bool have_file = false;
  if (capture != nullptr) {
    // Nothing was received only when no byte reached disk, none is still held in memory and none
    // went to the rescue capture.
    end.nothing_received = capture->BytesWritten() == 0 && capture->HeldBytes() == 0 &&
                           capture->BytesRescued() == 0;
    end.rescue = capture->RescuePath();
    end.rescued_bytes = capture->BytesRescued();
    // Still in memory as the program ends: said, with how many and why.
    if (capture->HeldBytes() > 0) {
      // The held byte count travels as the failure's amount.
      end.failures.push_back({end.file, Stage::kNotCaptured, capture->Error(), {},
                              static_cast<std::int64_t>(capture->HeldBytes())});
    }
    // Only bytes on disk give the table a file to sit beside; held or rescued bytes do not.
    have_file = capture->BytesWritten() > 0;
  } else {
    // A followed log has a file when it exists; an error from the check counts as absent.
    std::error_code ec;
    have_file = std::filesystem::exists(end.file, ec);
  }
  // The capture's name, now that it is settled, for the outputs named after it.
  SetBatchLogs({end.file});
  session_.reset();
  // A failed table is noted as kNotWritten under its derived path; the records stay in the batch
  // either way.
  if (write_table && have_file) {
    const WriteResult table = WriteTable(end.file);
    if (table.ok()) {
      end.table = table.path;
    } else {
      end.failures.push_back({table.path, Stage::kNotWritten, table.error, {}});
    }
  }
  return end;
}

// 24 chars hold any int64 in decimal (at most 20 with the sign), so to_chars cannot run short. The
// path's UTF-8 bytes are shown with controls escaped. Example: 512 gives "512 received bytes that
// could not be captured are in the rescue capture " followed by the path.
std::string RescueMessage(const std::filesystem::path& rescue, std::int64_t bytes) {
  const std::u8string name = rescue.u8string();
  char digits[24];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, bytes);
  return std::string(digits, end) + " received bytes that could not be captured are in the " +
         "rescue capture " +
         EscapeControls(std::string_view(reinterpret_cast<const char*>(name.data()), name.size()));
}

namespace {

// Memory running out for one output fails that one alone; its temporary file is gone.
template <typename Write>
WriteResult CatchingMemory(const std::filesystem::path& path, const Write& write) {
  // Only bad_alloc is caught; any other exception leaves through the caller. The failure names the
  // path given, worked out before the write.
  try {
    return write();
  } catch (const std::bad_alloc&) {
    return {path, make_error_code(BatchError::kOutOfMemory)};
  }
}

}  // namespace

WriteResult Batch::WriteTable(const std::filesystem::path& log) {
  // The path is derived before writing, so a failure still names the output it concerns.
  return CatchingMemory(DerivedOutputPath(log, kTableSuffix), [&] {
    return WriteTelemetryTable(log, Store(), RecordCount(), decimal_separator_, batch_logs_);
  });
}

WriteResult Batch::WriteMagTable(const std::filesystem::path& named_after) {
  return CatchingMemory(DerivedOutputPath(named_after, kMagSuffix), [&] {
    return oribi2::WriteMagTable(named_after, Store(), RecordCount(), Time(), decimal_separator_,
                                 batch_logs_);
  });
}

WriteResult Batch::WriteReport(const std::filesystem::path& named_after, std::int64_t record) {
  const std::filesystem::path path = DerivedOutputPath(named_after, kReportSuffix);
  // Records are numbered 1 to RecordCount(); with 10 records, 0 and 11 give kNoSuchRecord without
  // touching any file.
  if (record < 1 || record > RecordCount()) {
    return {path, make_error_code(BatchError::kNoSuchRecord)};
  }
  return CatchingMemory(path, [&] {
    return WriteTlmReport(named_after, RecordPanelRows(Records(record), decimal_separator_),
                          batch_logs_);
  });
}

WriteResult Batch::WriteAnalysisTable(const std::filesystem::path& file, bool dedupe,
                                      const Limits* limits) {
  // The analysis file is used as given, not derived from a log.
  return CatchingMemory(file, [&] {
    return oribi2::WriteAnalysisTable(file, Store(), RecordCount(), origins_, dedupe, batch_logs_,
                                      limits);
  });
}

OutputReport Batch::WriteOutputs(const OutputRequest& request) {
  OutputReport report;
  // Each result lands in written or in failures; amount stays 0 except for the report, where it
  // carries the record asked for.
  auto note = [&](const WriteResult& result, Stage failed = Stage::kNotWritten,
                  std::int64_t amount = 0) {
    if (result.ok()) {
      report.written.push_back(result.path);
    } else {
      report.failures.push_back({result.path, failed, result.error, {}, amount});
    }
  };
  // Written in the order OutputReport promises: magnetometer table, report, analysis table.
  if (request.mag) note(WriteMagTable(request.named_after));
  if (request.report) {
    const WriteResult result = WriteReport(request.named_after, *request.report);
    // A missing record is reported as kNoRecord, any other failure as kNotWritten.
    note(result,
         result.error == BatchError::kNoSuchRecord ? Stage::kNoRecord : Stage::kNotWritten,
         *request.report);
  }
  // A stream takes priority over a file when both are given. A stream has no path, so failures
  // name it kStandardOutputName, and a false return becomes io_errc::stream.
  if (request.analysis_stream != nullptr) {
    const std::filesystem::path name(kStandardOutputName);
    note(CatchingMemory(name, [&]() -> WriteResult {
      if (oribi2::WriteAnalysisTable(*request.analysis_stream, Store(), RecordCount(), origins_,
                                     request.dedupe, request.limits)) {
        return {name, {}};
      }
      return {name, make_error_code(std::io_errc::stream)};
    }));
  } else if (request.analysis_file) {
    note(WriteAnalysisTable(*request.analysis_file, request.dedupe, request.limits));
  }
  return report;
}

// A null stream tells Decode to open the path itself.
bool Batch::DecodeLogFile(const std::filesystem::path& path) {
  return DecodeCatchingMemory(path, nullptr);
}

bool Batch::DecodeLogStream(std::FILE* in, const std::filesystem::path& name) {
  return DecodeCatchingMemory(name, in);
}

// The kStopped failure is added after any failures Decode had already noted, with the counts
// refreshed.
bool Batch::DecodeCatchingMemory(const std::filesystem::path& path, std::FILE* in) {
  try {
    return Decode(path, in);
  } catch (const std::bad_alloc&) {
    // The run's files were closed and its temporary table removed on the way out; what the
    // batch had before stays.
    last_run_.counts = decoder_.Counts();
    last_run_.ended_normally = false;
    last_run_.failures.push_back(
        {path, Stage::kStopped, make_error_code(BatchError::kOutOfMemory), {}});
    return false;
  }
}

// A run is strict until it appends its first record: the first failure ends it with false.
// From then on it is lenient: failures are noted in the report and the run goes on.
bool Batch::Decode(const std::filesystem::path& path, std::FILE* in) {
  // A fresh report and stream each run; the records already in the batch are not reset here, only
  // StartBatch does that.
  last_run_ = RunReport{};
  last_run_.log = path;
  decoder_.StartStream();
  abandon_ = false;
  bool lenient = false;
  // Every exit goes through here so the report always carries the counts.
  auto end_run = [&](bool result) {
    last_run_.counts = decoder_.Counts();
    last_run_.ended_normally = result;
    return result;
  };
  auto fail = [&](Stage stage, std::error_code error, std::string detail = {}) {
    last_run_.failures.push_back({path, stage, error, std::move(detail)});
    return !lenient;  // true: the failure ends the run
  };

  // The table is written as the records come, and committed, as ever, after the log is read.
  std::optional<TableThread> table;
  std::int64_t handed = 0;
  // Contiguous may return fewer records than asked, so the loop repeats until all are handed.
  // Record numbers start at 1, hence handed + 1. Example: handed 4096 of 9000 asks for 4904 from
  // record 4097.
  auto hand_over = [&] {
    while (handed < RecordCount()) {
      const auto records = Store().Contiguous(handed + 1, RecordCount() - handed);
      table->Write(records);
      handed += static_cast<std::int64_t>(records.size());
    }
  };

  for (DecodeRunListener* l : listeners_) l->RunStarted();
  // A log read from a stream never gets a table.
  const bool write_table = write_tables_ && in == nullptr;
  {
    std::optional<FileSource> opened;
    std::optional<StreamSource> given;
    ByteSource* source = nullptr;
    if (in != nullptr) {
      source = &given.emplace(in);
    } else {
      opened.emplace(path);
      // An open failure always ends the run: no record can have been appended yet.
      if (!opened->IsOpen()) {
        fail(Stage::kOpen, opened->OpenError());
        return end_run(false);
      }
      source = &*opened;
    }
    ByteSource& file = *source;
    // Declared after the sources, so it is destroyed before them on every exit from this block,
    // returns and exceptions included; RunProgress never touches a source that is gone.
    struct Reading {
      Batch& decoder;
      ~Reading() {
        decoder.reading_ = nullptr;
        decoder.reading_size_ = 0;
      }
    } reading{*this};
    reading_ = &file;
    if (in == nullptr) {
      std::error_code size_error;
      const auto size = std::filesystem::file_size(path, size_error);
      // An unknown size reads as 0; a stream keeps 0 too.
      reading_size_ = size_error ? 0 : static_cast<std::int64_t>(size);
      // The file now read, whatever the queue knew of it.
      batch_logs_.Add(path);
    }
    if (keep_origins_) origins_.StartLog(path);
    if (table_thread_ && write_table) {
      // The thread first gets every record the batch already holds from earlier logs, since the
      // table covers the whole store.
      table.emplace(path, decimal_separator_, batch_logs_);
      hand_over();
    }
    do {
      const FrameStatus status = decoder_.Reader().ReadFrame(file);
      // The first accepted frame makes the run lenient.
      if (status != FrameStatus::kSkipped && decoder_.AcceptFrame(status)) {
        lenient = true;
        if (keep_origins_) {
          const KissReader& reader = decoder_.Reader();
          origins_.Add(reader.FrameStart(), BeaconHash(reader.FrameBuffer()));
        }
        // Hands over only when a full block waits: from handed 0, the first hand-over comes at
        // 4096 records.
        if (table && RecordCount() - handed >= kTableBlock) hand_over();
      }
      for (DecodeRunListener* l : listeners_) l->FrameDone();
      // Checked after every frame and its listeners; it ends the run with false even when lenient,
      // and no table is written.
      if (abandon_) {
        fail(Stage::kAbandoned, make_error_code(BatchError::kProgramEnding));
        return end_run(false);
      }
    } while (!file.EndReached());
    // A read error ends the reading like the end of the file.
    if (file.Error() && fail(Stage::kRead, file.Error())) return end_run(false);
  }

  // Outside the block, so the source is already closed when the table is finished.
  if (write_table) {
    WriteResult written;
    if (table) {
      // Records since the last full block go over before Finish commits the table.
      hand_over();
      written = table->Finish();
    } else {
      written = WriteTelemetryTable(path, Store(), RecordCount(), decimal_separator_, batch_logs_);
    }
    if (written.ok()) {
      last_run_.table = written.path;
    } else {
      last_run_.failures.push_back({written.path, Stage::kNotWritten, written.error, {}});
      // A table failure ends only a run without records; a lenient run keeps going.
      if (!lenient) return end_run(false);
    }
  }

  last_run_.counts = decoder_.Counts();
  for (DecodeRunListener* l : listeners_) {
    // bad_alloc is rethrown so DecodeCatchingMemory reports kStopped. Any other exception becomes
    // kListener with what() as detail; when lenient, the later listeners still run.
    try {
      l->RunFinished(RecordCount());
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const std::exception& e) {
      if (fail(Stage::kListener, {}, e.what())) return end_run(false);
    }
  }
  return end_run(true);
}

}  // namespace oribi2

namespace oribi2 {

// The cursor's offset in the source and its size, which is 0 for a stream or an unknown size.
Batch::Progress Batch::RunProgress() const {
  if (reading_ == nullptr) return {};
  return {reading_->OffsetOf(reading_->Cursor()), reading_size_};
}

// Reads the whole store in record order, not just the last run.
std::vector<double> Batch::ChannelValues(int ch) const {
  return ChannelHistory(Store(), ch);
}

}  // namespace oribi2
