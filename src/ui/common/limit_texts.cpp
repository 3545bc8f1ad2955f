// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/common/limit_texts.h"

#include <QStringList>
#include <string_view>

#include "decoding/channel_table.h"
#include "decoding/channel_values.h"
#include "exports/display_text.h"
#include "exports/number_text.h"
#include "ui/common/qt_paths.h"

namespace oribi2::ui {

namespace {

// The leading space lets "%1%2" join a value and its unit; a channel without a unit adds nothing,
// not a stray space.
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

// The label is read as Latin-1, and trimmed() strips whitespace at both ends.
QString TrimmedLabel(int ch) {
  const std::string_view label = Channel(ch).label;
  return QString::fromLatin1(label.data(), static_cast<qsizetype>(label.size())).trimmed();
}

std::array<ValueMark, kChannelCount> ValueMarks(const Limits* limits,
                                                const TelemetryRecord& record, char separator) {
  // Value-initialised marks: with null limits, and for every nominal channel, a mark keeps its
  // default judgement and an empty tooltip.
  std::array<ValueMark, kChannelCount> marks{};
  if (limits == nullptr) return marks;
  for (int ch = 0; ch < kChannelCount; ++ch) {
    const double value = ChannelValue(record, ch);
    const LimitJudgement judged = limits->Judge(ch, value);
    if (judged.level == LimitLevel::kNominal) continue;
    const bool low = judged.side == LimitSide::kLow;
    ValueMark& mark = marks[static_cast<std::size_t>(ch)];
    mark.judgement = judged;
    // %2 appears twice, so the unit follows both the value and the crossed limit. The dereference
    // relies on Crossed giving a value for any judgement that is not nominal.
    mark.tooltip =
        QStringLiteral("%1%2: %3, %4 %5 %6%2")
            .arg(Number(value, separator), Unit(ch), Words(BandName(judged)),
                 low ? QStringLiteral("below") : QStringLiteral("above"), Words(LimitKey(judged)),
                 Number(*limits->Crossed(ch, judged), separator));
  }
  return marks;
}

QString RedLimitText(const Limits& limits, const TelemetryRecord& record, std::int64_t n,
                     char separator) {
  QStringList beyond;
  for (int ch = 0; ch < kChannelCount; ++ch) {
    const double value = ChannelValue(record, ch);
    const LimitJudgement judged = limits.Judge(ch, value);
    // Only channels at the red level are listed; any other level leaves the status text alone.
    if (judged.level != LimitLevel::kRed) continue;
    // The value as the panel shows it; the limit as the file gives it.
    beyond.append(QStringLiteral("%1 %2%3 (%4 %5)")
                      .arg(TrimmedLabel(ch), ToQString(DisplayText(ch, value, separator)),
                           Unit(ch),
                           Words(BandName(judged)),
                           Number(*limits.Crossed(ch, judged), separator)));
  }
  // An empty result tells the caller that no channel of this record is beyond a red limit.
  if (beyond.isEmpty()) return {};
  return QStringLiteral("Record %1 beyond a red limit: %2")
      .arg(n)
      .arg(beyond.join(QStringLiteral(", ")));
}

}  // namespace oribi2::ui
