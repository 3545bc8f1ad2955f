// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "limits/limits.h"
#include "batch/log_decoder.h"
#include "ui/chart/chart_limits_layer.h"
#include "ui/panel/value_mark.h"
#include "ui/common/window_view.h"

class QWidget;

namespace oribi2::ui {

// The question for a limits file; tests put a fake in its place.
class LimitsDialog {
 public:
  virtual ~LimitsDialog() = default;
  // The file chosen, starting in `folder`; empty when cancelled.
  virtual QString ChooseLimitsFile(const QString& folder) = 0;
};

// The real dialog: QFileDialog for one TOML file.
class QtLimitsDialog : public LimitsDialog {
 public:
  explicit QtLimitsDialog(QWidget* parent) : parent_(parent) {}
  QString ChooseLimitsFile(const QString& folder) override;

 private:
  QWidget* parent_;
};

// The limits in use and what the batch did against them: File > "Load Limits…" (the file is
// remembered across starts), the marks of the record on show, the chart's limit lines and
// marked points, the per-channel count of records outside their limits in the status line's
// tooltip, and at once, for each new record of live reception, a value beyond a red limit
// named in the status line while the window asks for attention.
class LimitsMonitor : public DecodeRunListener {
 public:
  // `dialog` must outlive the monitor, or be replaced before it goes.
  LimitsMonitor(WindowView& window, const LogDecoder& decoder, LimitsDialog* dialog);
  void SetDialog(LimitsDialog* dialog) { dialog_ = dialog; }
  // Called when the limits in use change: the record on show is shown again.
  void SetChangedCallback(std::function<void()> changed) { changed_ = std::move(changed); }

  // File > "Load Limits…".
  void LoadLimits();
  // Loads `path` and remembers it. A bad file is refused whole, with the place and the reason
  // in the status line, and the limits in use stay. True when loaded.
  bool LoadFile(const QString& path);
  // The file remembered from the last start, if any.
  void LoadRemembered();
  // No limits from now on, also at the next start.
  void ClearLimits();

  // Null while no limits are loaded.
  const Limits* Active() const { return limits_ ? &*limits_ : nullptr; }
  const QString& File() const { return file_; }

  // The marks of `record`'s values, for the panel.
  std::array<ValueMark, kChannelCount> MarksFor(const TelemetryRecord& record) const;
  // The chart now shows channel `ch`.
  void ChartChannel(int ch);
  const ChartLimitsLayer& ChartLayer() const { return chart_layer_; }

  // Live reception appended record `n` (records come in order; a smaller number than before
  // starts a new batch). It is judged at once.
  void OnNewRecord(std::int64_t n);

  const LimitTally& Tally() const { return tally_; }
  // The status line's standing tooltip: the limits file, then per channel the records
  // outside its limits.
  QString Summary() const;

  void RunStarted() override;
  void FrameDone() override {}
  void RunFinished(std::int64_t record_count) override;

 private:
  // Judges the records not judged yet, up to `last`; the last of them with a value beyond a
  // red limit, or 0.
  std::int64_t JudgeNewRecords(std::int64_t last);
  // The limits in use changed: everything judged again and shown again.
  void Changed();

  WindowView& window_;
  const LogDecoder& decoder_;
  LimitsDialog* dialog_;
  std::optional<Limits> limits_;
  QString file_;
  LimitTally tally_;
  // Records 1 to judged_ are in the tally.
  std::int64_t judged_ = 0;
  int chart_channel_ = -1;
  ChartLimitsLayer chart_layer_;
  std::function<void()> changed_;
};

// "Record 57 beyond a red limit: Radio Temp 30.50 C (red high 30)": the status text for a
// record with values beyond red limits; empty when it has none.
QString RedLimitText(const Limits& limits, const TelemetryRecord& record, std::int64_t n,
                     char separator);

}  // namespace oribi2::ui
