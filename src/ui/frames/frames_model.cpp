// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/frames/frames_model.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>

#include "exports/frame_listing.h"
#include "ui/common/qt_paths.h"

namespace oribi2::ui {

FramesModel::FramesModel(QObject* parent) : QAbstractTableModel(parent) {}

// Starts a new batch. sources_ and the filter are kept: sources_ is only ever appended to, and the
// FrameEntry values that arrive later index into it.
void FramesModel::Clear() {
  beginResetModel();
  frames_.clear();
  // clear() keeps the vector's capacity, so a batch of a million frames would otherwise keep its
  // memory after it is gone.
  frames_.shrink_to_fit();
  logs_.clear();
  log_names_.clear();
  long_frames_.clear();
  shown_.clear();
  endResetModel();
}

void FramesModel::Append(CollectedFrames collected, const QString& live_log) {
  // Sources arrive only as names not yet seen, in order, so a frame's source number is the place
  // of its name in sources_. Place 0 is the empty name that sources_ starts with.
  for (std::string& source : collected.new_sources) sources_.push_back(ToQString(source));
  for (FrameLog& log : collected.logs) {
    log_names_.push_back(QDir::toNativeSeparators(ToQString(log.path)));
    logs_.push_back(std::move(log));
  }
  // Frames arriving while no log has been told belong to a live session. They get one log named
  // `live_log`, so FrameOnRow has a log to find for them.
  if (logs_.empty() && !collected.frames.empty()) {
    FrameLog live;
    live.path = ToPath(live_log);
    logs_.push_back(live);
    log_names_.push_back(live_log);
  }
  // long_frames places count from the start of this delivery, so they are moved by the frames
  // already held. With 100 frames held, place 3 becomes frame 103. This must be read before the
  // new frames are appended.
  const auto first = static_cast<std::int64_t>(frames_.size());
  for (const auto& [place, length] : collected.long_frames) long_frames_[first + place] = length;
  if (collected.frames.empty()) return;
  // Unfiltered, rows are places, so the new frames become the new rows at the end.
  if (filter_ == kAllVerdicts) {
    const int row = rowCount();
    beginInsertRows({}, row, row + static_cast<int>(collected.frames.size()) - 1);
    frames_.insert(frames_.end(), collected.frames.begin(), collected.frames.end());
    endInsertRows();
    return;
  }
  std::vector<std::uint32_t> shown;
  // The places are taken before the insert, so frames_.size() + i is the place each new frame will
  // have.
  for (std::size_t i = 0; i < collected.frames.size(); ++i) {
    if (Shown(collected.frames[i])) shown.push_back(static_cast<std::uint32_t>(frames_.size() + i));
  }
  // Hidden frames are kept as well, so that a later SetFilter can show them.
  frames_.insert(frames_.end(), collected.frames.begin(), collected.frames.end());
  if (shown.empty()) return;
  // Filtered, rowCount is shown_.size(). It is read before shown_ grows, so it is the first new
  // row.
  const int row = rowCount();
  beginInsertRows({}, row, row + static_cast<int>(shown.size()) - 1);
  shown_.insert(shown_.end(), shown.begin(), shown.end());
  endInsertRows();
}

void FramesModel::SetFilter(VerdictSet verdicts) {
  beginResetModel();
  filter_ = verdicts;
  shown_.clear();
  shown_.shrink_to_fit();
  // Under the full filter shown_ stays empty, because Place then maps rows straight to places.
  if (filter_ != kAllVerdicts) {
    for (std::size_t i = 0; i < frames_.size(); ++i) {
      if (Shown(frames_[i])) shown_.push_back(static_cast<std::uint32_t>(i));
    }
  }
  endResetModel();
}

std::size_t FramesModel::Place(int row) const {
  const auto r = static_cast<std::size_t>(row);
  // `row` is not checked: it must be below rowCount().
  return filter_ == kAllVerdicts ? r : shown_[r];
}

FramesModel::Frame FramesModel::FrameOnRow(int row) const {
  const std::size_t place = Place(row);
  const FrameEntry& entry = frames_[place];
  const auto at = static_cast<std::int64_t>(place);
  // The last log whose first frame lies at or before it.
  const auto log = std::upper_bound(logs_.begin(), logs_.end(), at,
                                    [](std::int64_t p, const FrameLog& l) {
                                      return p < l.first_frame;
                                    }) - 1;
  Frame frame;
  frame.log = &*log;
  frame.number = at - log->first_frame + 1;
  frame.offset = entry.offset;
  frame.length = entry.length;
  // kLengthBeyond marks a length the entry cannot hold; the true length comes from long_frames_.
  // If that has none, the marker itself is shown.
  if (entry.length == FrameEntry::kLengthBeyond) {
    if (const auto it = long_frames_.find(at); it != long_frames_.end()) frame.length = it->second;
  }
  frame.verdict = entry.verdict;
  frame.record = entry.record;
  frame.source = sources_[entry.source];
  return frame;
}

int FramesModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  return static_cast<int>(filter_ == kAllVerdicts ? frames_.size() : shown_.size());
}

int FramesModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant FramesModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == Qt::TextAlignmentRole) {
    // Number columns align right; log, verdict and source text align left.
    const bool number = index.column() != kLog && index.column() != kVerdict &&
                        index.column() != kSource;
    return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
  }
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  const Frame frame = FrameOnRow(index.row());
  switch (index.column()) {
    case kLog: {
      // log_names_ runs parallel to logs_, so the log's index is its distance from the start of
      // logs_.
      const QString& name = log_names_[static_cast<std::size_t>(frame.log - logs_.data())];
      // The tooltip has the full native path; the cell has only the file name.
      return role == Qt::ToolTipRole ? name : ShownName(QFileInfo(name).fileName());
    }
    case kFrame:
      return QString::number(frame.number);
    case kOffset:
      return QString::number(frame.offset);
    case kLength:
      return QString::number(frame.length);
    case kVerdict:
      return ToQString(std::string(VerdictName(frame.verdict)));
    case kRecord:
      // A record number of 0 or below means the frame made no record, so the cell stays empty.
      return frame.record > 0 ? QString::number(frame.record) : QString();
    case kSource:
      return frame.source;
    default:
      return {};
  }
}

QVariant FramesModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  // Rows are numbered from 1.
  if (orientation == Qt::Vertical) return QString::number(section + 1);
  // The frame listing's columns, its bytes apart.
  static const QStringList kNames =
      QString::fromLatin1(kFrameListingHeader.data(),
                          static_cast<qsizetype>(kFrameListingHeader.size()))
          .split(QLatin1Char(','));
  // Sections outside the model's columns get no header.
  return section >= 0 && section < kColumnCount ? kNames[section] : QVariant();
}

}  // namespace oribi2::ui
