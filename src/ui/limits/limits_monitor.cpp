// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/limits/limits_monitor.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <algorithm>

#include "decoding/channel_table.h"
#include "decoding/channel_values.h"
#include "exports/limits_text.h"
#include "ui/common/limit_texts.h"
#include "ui/common/qt_paths.h"

namespace oribi2::ui {

namespace {

const QString kLimitsFileKey = QStringLiteral("limits/file");

}  // namespace

// Uses Qt's own file dialog instead of the platform's, with TOML files offered first.
QString QtLimitsDialog::ChooseLimitsFile(const QString& folder) {
  QFileDialog dialog(parent_, QStringLiteral("Load Limits"), folder);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters({QStringLiteral("Limits files (*.toml)"), QStringLiteral("All Files (*)")});
  // Cancelled, or accepted with no file: empty.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front();
}

// `dialog` may be null; LoadLimits then does nothing.
LimitsMonitor::LimitsMonitor(BatchModel& model, WindowView& window, LimitsDialog* dialog)
    : model_(model), window_(window), dialog_(dialog) {
  // Open or live reception has started a new batch.
  connect(&model_, &BatchModel::BatchStarted, this, [this] {
    tally_.Clear();
    judged_ = 0;
  });
  connect(&model_, &BatchModel::RecordsArrived, this, [this](std::int64_t first, std::int64_t last) {
    // A range of new records is judged one at a time, in order, as live records are.
    for (std::int64_t n = first; n <= last; ++n) OnNewRecord(n);
  });
  connect(&model_, &BatchModel::RunFinished, this, &LimitsMonitor::OnRunFinished);
}

void LimitsMonitor::LoadLimits() {
  if (dialog_ == nullptr) return;
  // The chooser starts in the folder of the limits in use; with none, the folder is left to the
  // dialog.
  const QString folder = file_.isEmpty() ? QString() : QFileInfo(file_).absolutePath();
  const QString path = dialog_->ChooseLimitsFile(folder);
  if (!path.isEmpty()) LoadFile(path);
}

bool LimitsMonitor::LoadFile(const QString& path) {
  const LimitsFile read = ReadLimitsFile(ToPath(path));
  if (!read.ok()) {
    const QString problem = ToQString(LimitsProblemText(*read.problem));
    // A refused file changes nothing. The second line, saying which limits stay, is given only
    // when some are in use.
    model_.ShowStatus({QStringLiteral("Limits not loaded: ") + problem, MessageKind::kFailure},
                      Active() != nullptr
                           ? QStringLiteral("The limits of %1 stay in use.").arg(ShownName(file_))
                           : QString());
    return false;
  }
  // The absolute path is remembered, so the next start finds it whatever its working folder.
  file_ = QFileInfo(path).absoluteFilePath();
  QSettings().setValue(kLimitsFileKey, file_);
  int channels = 0;
  // Counts the channels the file sets limits for, for the status line.
  for (int ch = 0; ch < kChannelCount; ++ch) channels += read.limits.Has(ch) ? 1 : 0;
  Changed(read.limits);
  model_.ShowStatus(
      QStringLiteral("Limits of %1 channel(s) loaded from %2").arg(channels).arg(ShownName(file_)));
  return true;
}

void LimitsMonitor::LoadRemembered() {
  const QString path = QSettings().value(kLimitsFileKey).toString();
  if (!path.isEmpty()) LoadFile(path);
}

void LimitsMonitor::ClearLimits() {
  QSettings().remove(kLimitsFileKey);
  file_.clear();
  Changed(std::nullopt);
  model_.ShowStatus(QStringLiteral("No limits in use"));
}

std::int64_t LimitsMonitor::JudgeNewRecords(std::int64_t last) {
  // A last record below the ones judged means the batch was replaced, so judging starts again from
  // record 1.
  if (last < judged_) {
    // A new batch.
    tally_.Clear();
    judged_ = 0;
  }
  std::int64_t red = 0;
  const Limits* limits = Active();
  if (limits == nullptr) {
    // With no limits, judged_ still advances, so no record is judged twice; Changed judges them
    // all again once limits come.
    judged_ = last;
    return 0;
  }
  for (std::int64_t n = judged_ + 1; n <= last; ++n) {
    // Only the last red record is kept: if records 12 and 14 of 11 to 15 go red, 14 is returned.
    if (tally_.Add(*limits, model_.Record(n), n)) red = n;
  }
  judged_ = last;
  return red;
}

void LimitsMonitor::OnNewRecord(std::int64_t n) {
  // The number is clamped to the records the model holds.
  n = std::min(n, model_.RecordCount());
  // A record at or below those judged marks a new batch; this also catches the same number
  // arriving again, which JudgeNewRecords would take as nothing new.
  if (n <= judged_) {
    tally_.Clear();
    judged_ = 0;
  }
  const std::int64_t red = JudgeNewRecords(n);
  if (Active() == nullptr) return;
  model_.ShowLimitsSummary(Summary());
  // Yellow values only update the tooltip; a red one is named in the status line and the window
  // asks for attention.
  if (red == 0) return;
  model_.ShowStatus(RedLimitText(*Active(), model_.Record(red), red, model_.DecimalSeparator()));
  window_.AskForAttention();
}

void LimitsMonitor::OnRunFinished(std::int64_t record_count) {
  // The finished run's count is clamped to what the model holds, then whatever is still unjudged
  // is judged.
  JudgeNewRecords(std::min(record_count, model_.RecordCount()));
  model_.ShowLimitsSummary(Summary());
}

void LimitsMonitor::Changed(std::optional<Limits> limits) {
  // Everything is judged again from record 1 against the new limits. SetLimits comes first because
  // Active reads the limits from the model.
  tally_.Clear();
  judged_ = 0;
  model_.SetLimits(std::move(limits));
  JudgeNewRecords(model_.RecordCount());
  model_.ShowLimitsSummary(Summary());
}

QString LimitsMonitor::Summary() const {
  if (Active() == nullptr) return {};
  QStringList lines;
  lines.append(QStringLiteral("Limits: %1").arg(ShownName(file_)));
  QStringList outside;
  for (int ch = 0; ch < kChannelCount; ++ch) {
    const LimitTally::Channel& c = tally_.Of(ch);
    if (c.Outside() == 0) continue;
    outside.append(QStringLiteral("%1: %2 yellow, %3 red, first record %4")
                       .arg(TrimmedLabel(ch))
                       .arg(c.yellow)
                       .arg(c.red)
                       .arg(c.first_record));
  }
  if (outside.isEmpty()) {
    // With 250 records and none outside: "Every value of the 250 records within its limits".
    lines.append(QStringLiteral("Every value of the %1 records within its limits").arg(judged_));
  } else {
    lines.append(QStringLiteral("Records outside their limits, of %1:").arg(judged_));
    lines.append(outside);
  }
  return lines.join(QLatin1Char('\n'));
}

}  // namespace oribi2::ui
