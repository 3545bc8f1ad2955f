// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <filesystem>
#include <mutex>
#include <span>
#include <thread>

#include "exports/telemetry_table.h"

namespace oribi2 {

// Writes a run's telemetry table on a second thread while the log is still being read: the
// reader hands over finished records in blocks, the thread formats and writes them in order.
// The bytes are those of WriteTelemetryTable. Where no thread can be started, each block is
// written at once on the caller's thread.
class TableThread {
 public:
  TableThread(const std::filesystem::path& log, char decimal_separator, const BatchLogs& logs);
  // Without Finish(): the thread stops after its current block and no table is left.
  ~TableThread();
  TableThread(const TableThread&) = delete;
  TableThread& operator=(const TableThread&) = delete;

  // The records must stay unchanged and in place until Finish() or the destructor.
  void Write(std::span<const TelemetryRecord> records);
  // Waits for every block handed over and commits the table. Throws what writing a block on
  // the thread threw (std::bad_alloc when memory ran out).
  WriteResult Finish();

 private:
  void Work();
  void Stop(bool abandon);

  TelemetryTableWriter writer_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::span<const TelemetryRecord>> blocks_;
  bool closing_ = false;
  bool abandon_ = false;
  std::exception_ptr failure_;
  bool out_of_memory_ = false;
  std::thread thread_;
};

}  // namespace oribi2
