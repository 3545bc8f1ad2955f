// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "decoding/frame_verdict.h"
#include "ui/frames/frame_collector.h"

namespace oribi2::ui {

// Verdicts as a set, for the filter.
using VerdictSet = std::uint8_t;
inline constexpr VerdictSet VerdictBit(FrameVerdict verdict) {
  return static_cast<VerdictSet>(1U << static_cast<unsigned>(verdict));
}
inline constexpr VerdictSet kAllVerdicts = (1U << kFrameVerdictCount) - 1;
// What the window's batch summary counts as rejected frames: it counts every command-9 frame
// with the stamps, a usable one or not.
inline constexpr VerdictSet kRejectedVerdicts =
    kAllVerdicts & ~VerdictBit(FrameVerdict::kRecord) & ~VerdictBit(FrameVerdict::kStamp) &
    ~VerdictBit(FrameVerdict::kCommand);

// The frames of the batch as a table with the frame listing's columns (without the bytes),
// in the order they were read, showing those whose verdict the filter holds. It keeps a few
// bytes per frame; the bytes themselves are read back from the log when a frame is shown.
class FramesModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { kLog, kFrame, kOffset, kLength, kVerdict, kRecord, kSource, kColumnCount };

  explicit FramesModel(QObject* parent = nullptr);

  // A new batch: no frames.
  void Clear();
  // Frames that arrived; those of a live session (no log of theirs told) belong to `live_log`.
  void Append(CollectedFrames collected, const QString& live_log = {});

  void SetFilter(VerdictSet verdicts);
  VerdictSet Filter() const { return filter_; }

  // Frames of the batch, shown or not.
  std::int64_t FrameCount() const { return static_cast<std::int64_t>(frames_.size()); }

  // The frame on row `row` of the table as the frame listing has it.
  struct Frame {
    const FrameLog* log = nullptr;
    std::int64_t number = 0;
    std::int64_t offset = 0;
    std::int64_t length = 0;
    FrameVerdict verdict = FrameVerdict::kMalformed;
    std::int64_t record = 0;
    QString source;
  };
  Frame FrameOnRow(int row) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  // The place in the batch of the frame on `row`.
  std::size_t Place(int row) const;
  bool Shown(const FrameEntry& frame) const { return (filter_ & VerdictBit(frame.verdict)) != 0; }

  std::vector<FrameEntry> frames_;
  std::vector<FrameLog> logs_;
  std::vector<QString> log_names_;
  std::vector<QString> sources_{QString()};
  std::unordered_map<std::int64_t, std::int64_t> long_frames_;
  VerdictSet filter_ = kAllVerdicts;
  // The places of the frames shown, while the filter leaves some out.
  std::vector<std::uint32_t> shown_;
};

}  // namespace oribi2::ui
