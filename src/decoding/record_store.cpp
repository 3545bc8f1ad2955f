#include "decoding/record_store.h"

namespace oribi2 {

TelemetryRecord& RecordStore::Append() {
  if (count_ == static_cast<std::int64_t>(chunks_.size()) * kChunkSize) {
    chunks_.push_back(std::make_unique<TelemetryRecord[]>(kChunkSize));
  }
  return Slot(count_++);
}

void RecordStore::Reset() {
  chunks_.clear();
  count_ = 0;
}

}  // namespace oribi2
