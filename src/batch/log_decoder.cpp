// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/log_decoder.h"

#include <exception>
#include <new>
#include <optional>

#include "decoding/byte_source.h"
#include "decoding/channel_values.h"
#include "exports/telemetry_table.h"
#include "batch/table_thread.h"

namespace oribi2 {

namespace {
// Records handed to the table thread at once: enough to make the hand-over cheap, few enough
// to keep it busy while the log is read.
constexpr std::int64_t kTableBlock = 4096;
}  // namespace

bool LogDecoder::DecodeLogFile(const std::filesystem::path& path) {
  return DecodeCatchingMemory(path, nullptr);
}

bool LogDecoder::DecodeLogStream(std::FILE* in, const std::filesystem::path& name) {
  return DecodeCatchingMemory(name, in);
}

bool LogDecoder::DecodeCatchingMemory(const std::filesystem::path& path, std::FILE* in) {
  try {
    return Decode(path, in);
  } catch (const std::bad_alloc&) {
    // The run's files were closed and its temporary table removed on the way out; what the
    // batch had before stays.
    last_run_.counts = decoder_.Counts();
    last_run_.ended_normally = false;
    last_run_.failures.push_back(
        {path, RunStage::kStopped, make_error_code(RunError::kOutOfMemory), {}});
    return false;
  }
}

// A run is strict until it appends its first record: the first failure ends it with false.
// From then on it is lenient: failures are noted in the report and the run goes on.
bool LogDecoder::Decode(const std::filesystem::path& path, std::FILE* in) {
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
  auto fail = [&](RunStage stage, std::error_code error, std::string listener_message = {}) {
    last_run_.failures.push_back({path, stage, error, std::move(listener_message)});
    return !lenient;  // true: the failure ends the run
  };

  // The table is written as the records come, and committed, as ever, after the log is read.
  std::optional<TableThread> table;
  std::int64_t handed = 0;
  auto hand_over = [&] {
    while (handed < RecordCount()) {
      const auto records = Store().Contiguous(handed + 1, RecordCount() - handed);
      table->Write(records);
      handed += static_cast<std::int64_t>(records.size());
    }
  };

  for (DecodeRunListener* l : listeners_) l->RunStarted();
  const bool write_table = write_tables_ && in == nullptr;
  {
    std::optional<FileSource> opened;
    std::optional<StreamSource> given;
    ByteSource* source = nullptr;
    if (in != nullptr) {
      source = &given.emplace(in);
    } else {
      opened.emplace(path);
      if (!opened->IsOpen()) {
        fail(RunStage::kOpen, opened->OpenError());
        return end_run(false);
      }
      source = &*opened;
    }
    ByteSource& file = *source;
    struct Reading {
      LogDecoder& decoder;
      ~Reading() {
        decoder.reading_ = nullptr;
        decoder.reading_size_ = 0;
      }
    } reading{*this};
    reading_ = &file;
    if (in == nullptr) {
      std::error_code size_error;
      const auto size = std::filesystem::file_size(path, size_error);
      reading_size_ = size_error ? 0 : static_cast<std::int64_t>(size);
      // The file now read, whatever the queue knew of it.
      batch_logs_.Add(path);
    }
    if (keep_origins_) origins_.StartLog(path);
    if (table_thread_ && write_table) {
      table.emplace(path, decimal_separator_, batch_logs_);
      hand_over();
    }
    do {
      const FrameStatus status = decoder_.Reader().ReadFrame(file);
      if (status != FrameStatus::kSkipped && decoder_.AcceptFrame(status)) {
        lenient = true;
        if (keep_origins_) {
          const KissReader& reader = decoder_.Reader();
          origins_.Add(reader.FrameStart(), BeaconHash(reader.FrameBuffer()));
        }
        if (table && RecordCount() - handed >= kTableBlock) hand_over();
      }
      for (DecodeRunListener* l : listeners_) l->FrameDone();
      if (abandon_) {
        fail(RunStage::kAbandoned, make_error_code(RunError::kProgramEnding));
        return end_run(false);
      }
    } while (!file.EndReached());
    // A read error ends the reading like the end of the file.
    if (file.Error() && fail(RunStage::kRead, file.Error())) return end_run(false);
  }

  if (write_table) {
    WriteResult written;
    if (table) {
      hand_over();
      written = table->Finish();
    } else {
      written = WriteTelemetryTable(path, Store(), RecordCount(), decimal_separator_, batch_logs_);
    }
    if (written.ok()) {
      last_run_.table = written.path;
    } else {
      last_run_.failures.push_back({written.path, RunStage::kTable, written.error, {}});
      if (!lenient) return end_run(false);
    }
  }

  last_run_.counts = decoder_.Counts();
  for (DecodeRunListener* l : listeners_) {
    try {
      l->RunFinished(RecordCount());
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const std::exception& e) {
      if (fail(RunStage::kListener, {}, e.what())) return end_run(false);
    }
  }
  return end_run(true);
}

}  // namespace oribi2

namespace oribi2 {

LogDecoder::Progress LogDecoder::RunProgress() const {
  if (reading_ == nullptr) return {};
  return {reading_->OffsetOf(reading_->Cursor()), reading_size_};
}

std::vector<double> LogDecoder::ChannelValues(int ch) const {
  return ChannelHistory(Store(), ch);
}

}  // namespace oribi2
