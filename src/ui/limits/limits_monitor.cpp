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
#include "exports/number_text.h"
#include "ui/common/qt_paths.h"

namespace oribi2::ui {

namespace {

const QString kLimitsFileKey = QStringLiteral("limits/file");

QString Label(int ch) {
  const std::string_view label = Channel(ch).label;
  return QString::fromLatin1(label.data(), static_cast<qsizetype>(label.size())).trimmed();
}

QString Unit(int ch) {
  const std::string_view unit = Channel(ch).unit;
  return unit.empty() ? QString()
                      : QStringLiteral(" ") +
                            QString::fromLatin1(unit.data(), static_cast<qsizetype>(unit.size()));
}

QString Number(double value, char separator) {
  return ToQString(GeneralNumberText(value, separator));
}

QString Words(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QString QtLimitsDialog::ChooseLimitsFile(const QString& folder) {
  QFileDialog dialog(parent_, QStringLiteral("Load Limits"), folder);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters({QStringLiteral("Limits files (*.toml)"), QStringLiteral("All Files (*)")});
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front();
}

QString RedLimitText(const Limits& limits, const TelemetryRecord& record, std::int64_t n,
                     char separator) {
  QStringList beyond;
  for (int ch = 0; ch < kChannelCount; ++ch) {
    const double value = ChannelValue(record, ch);
    const LimitJudgement judged = limits.Judge(ch, value);
    if (judged.level != LimitLevel::kRed) continue;
    beyond.append(QStringLiteral("%1 %2%3 (%4 %5)")
                      .arg(Label(ch), Number(value, separator), Unit(ch), Words(BandName(judged)),
                           Number(*limits.Crossed(ch, judged), separator)));
  }
  if (beyond.isEmpty()) return {};
  return QStringLiteral("Record %1 beyond a red limit: %2")
      .arg(n)
      .arg(beyond.join(QStringLiteral(", ")));
}

LimitsMonitor::LimitsMonitor(WindowView& window, const LogDecoder& decoder, LimitsDialog* dialog)
    : window_(window), decoder_(decoder), dialog_(dialog), chart_layer_(window.Chart()) {}

void LimitsMonitor::LoadLimits() {
  if (dialog_ == nullptr) return;
  const QString folder = file_.isEmpty() ? QString() : QFileInfo(file_).absolutePath();
  const QString path = dialog_->ChooseLimitsFile(folder);
  if (!path.isEmpty()) LoadFile(path);
}

bool LimitsMonitor::LoadFile(const QString& path) {
  const LimitsFile read = ReadLimitsFile(ToPath(path));
  if (!read.ok()) {
    const QString problem = ToQString(LimitsProblemText(*read.problem));
    window_.ShowStatus(QStringLiteral("Limits not loaded: ") + problem,
                       limits_
                           ? QStringLiteral("The limits of %1 stay in use.").arg(ShownName(file_))
                           : QString());
    return false;
  }
  limits_ = read.limits;
  file_ = QFileInfo(path).absoluteFilePath();
  QSettings().setValue(kLimitsFileKey, file_);
  int channels = 0;
  for (int ch = 0; ch < kChannelCount; ++ch) channels += limits_->Has(ch) ? 1 : 0;
  Changed();
  window_.ShowStatus(
      QStringLiteral("Limits of %1 channel(s) loaded from %2").arg(channels).arg(ShownName(file_)));
  return true;
}

void LimitsMonitor::LoadRemembered() {
  const QString path = QSettings().value(kLimitsFileKey).toString();
  if (!path.isEmpty()) LoadFile(path);
}

void LimitsMonitor::ClearLimits() {
  QSettings().remove(kLimitsFileKey);
  limits_.reset();
  file_.clear();
  Changed();
  window_.ShowStatus(QStringLiteral("No limits in use"));
}

std::array<ValueMark, kChannelCount> LimitsMonitor::MarksFor(const TelemetryRecord& record) const {
  std::array<ValueMark, kChannelCount> marks{};
  if (!limits_) return marks;
  const char separator = decoder_.DecimalSeparator();
  for (int ch = 0; ch < kChannelCount; ++ch) {
    const double value = ChannelValue(record, ch);
    const LimitJudgement judged = limits_->Judge(ch, value);
    if (judged.level == LimitLevel::kNominal) continue;
    const bool low = judged.side == LimitSide::kLow;
    ValueMark& mark = marks[static_cast<std::size_t>(ch)];
    mark.judgement = judged;
    mark.tooltip =
        QStringLiteral("%1%2: %3, %4 %5 %6%2")
            .arg(Number(value, separator), Unit(ch), Words(BandName(judged)),
                 low ? QStringLiteral("below") : QStringLiteral("above"), Words(LimitKey(judged)),
                 Number(*limits_->Crossed(ch, judged), separator));
  }
  return marks;
}

void LimitsMonitor::ChartChannel(int ch) {
  chart_channel_ = ch;
  chart_layer_.Show(Active(), ch);
}

std::int64_t LimitsMonitor::JudgeNewRecords(std::int64_t last) {
  if (last < judged_) {
    // A new batch.
    tally_.Clear();
    judged_ = 0;
  }
  std::int64_t red = 0;
  if (!limits_) {
    judged_ = last;
    return 0;
  }
  for (std::int64_t n = judged_ + 1; n <= last; ++n) {
    if (tally_.Add(*limits_, decoder_.Records(n), n)) red = n;
  }
  judged_ = last;
  return red;
}

void LimitsMonitor::OnNewRecord(std::int64_t n) {
  n = std::min(n, decoder_.RecordCount());
  if (n <= judged_) {
    tally_.Clear();
    judged_ = 0;
  }
  const std::int64_t red = JudgeNewRecords(n);
  if (!limits_) return;
  window_.ShowLimitsSummary(Summary());
  if (red == 0) return;
  window_.ShowStatus(
      RedLimitText(*limits_, decoder_.Records(red), red, decoder_.DecimalSeparator()));
  window_.AskForAttention();
}

void LimitsMonitor::RunStarted() {
  // Open has started a new batch.
  if (decoder_.RecordCount() < judged_) JudgeNewRecords(decoder_.RecordCount());
}

void LimitsMonitor::RunFinished(std::int64_t record_count) {
  JudgeNewRecords(std::min(record_count, decoder_.RecordCount()));
  window_.ShowLimitsSummary(Summary());
}

void LimitsMonitor::Changed() {
  tally_.Clear();
  judged_ = 0;
  JudgeNewRecords(decoder_.RecordCount());
  if (chart_channel_ >= 0) chart_layer_.Show(Active(), chart_channel_);
  window_.ShowLimitsSummary(Summary());
  if (changed_) changed_();
}

QString LimitsMonitor::Summary() const {
  if (!limits_) return {};
  QStringList lines;
  lines.append(QStringLiteral("Limits: %1").arg(ShownName(file_)));
  QStringList outside;
  for (int ch = 0; ch < kChannelCount; ++ch) {
    const LimitTally::Channel& c = tally_.Of(ch);
    if (c.Outside() == 0) continue;
    outside.append(QStringLiteral("%1: %2 yellow, %3 red, first record %4")
                       .arg(Label(ch))
                       .arg(c.yellow)
                       .arg(c.red)
                       .arg(c.first_record));
  }
  if (outside.isEmpty()) {
    lines.append(QStringLiteral("Every value of the %1 records within its limits").arg(judged_));
  } else {
    lines.append(QStringLiteral("Records outside their limits, of %1:").arg(judged_));
    lines.append(outside);
  }
  return lines.join(QLatin1Char('\n'));
}

}  // namespace oribi2::ui
