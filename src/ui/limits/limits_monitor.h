// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "limits/limits.h"
#include "ui/common/batch_model.h"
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
// remembered across starts) puts them into the model, where the panel's marks and the chart's
// limit lines follow them; the per-channel count of records outside their limits goes to the
// status line's tooltip, and at once, for each new record of live reception, a value beyond a
// red limit is named in the status line while the window asks for attention.
class LimitsMonitor : public QObject {
 public:
  // `dialog` must outlive the monitor, or be replaced before it goes.
  LimitsMonitor(BatchModel& model, WindowView& window, LimitsDialog* dialog);
  void SetDialog(LimitsDialog* dialog) { dialog_ = dialog; }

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
  const Limits* Active() const { return model_.ActiveLimits(); }
  const QString& File() const { return file_; }

  // Live reception appended record `n` (records come in order; a smaller number than before
  // starts a new batch). It is judged at once.
  void OnNewRecord(std::int64_t n);

  const LimitTally& Tally() const { return tally_; }
  // The status line's standing tooltip: the limits file, then per channel the records
  // outside its limits.
  QString Summary() const;

 private:
  // Judges the records not judged yet, up to `last`; the last of them with a value beyond a
  // red limit, or 0.
  std::int64_t JudgeNewRecords(std::int64_t last);
  // The limits in use changed: everything judged again and shown again.
  void Changed(std::optional<Limits> limits);
  void OnRunFinished(std::int64_t record_count);

  BatchModel& model_;
  WindowView& window_;
  LimitsDialog* dialog_;
  QString file_;
  LimitTally tally_;
  // Records 1 to judged_ are in the tally.
  std::int64_t judged_ = 0;
};

}  // namespace oribi2::ui
