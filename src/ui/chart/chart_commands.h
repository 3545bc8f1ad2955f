// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QString>

#include "exports/batch_logs.h"
#include "exports/write_result.h"
#include "ui/common/batch_model.h"
#include "ui/common/save_dialog.h"

namespace oribi2::ui {

class ChannelChart;

// The chart as on screen at `scale` times its pixel size, with its caption and unit.
QImage ChartImage(ChannelChart& chart, double scale);

// Whole or not at all, and never over a log of the batch.
WriteResult WriteChartPng(ChannelChart& chart, const QString& path, const BatchLogs& logs);
WriteResult WriteChartSvg(ChannelChart& chart, const QString& path, const BatchLogs& logs);

// The chart's context menu: "Save Chart as PNG…", "Save Chart as SVG…" and "Copy Chart". The
// outcome goes to the status line.
class ChartCommands {
 public:
  enum class Format { kPng, kSvg };

  // Pictures are proposed beside the log decoded last. `chart` and `save_dialog` must outlive
  // the commands, or the dialog be replaced before it goes.
  ChartCommands(BatchModel& model, ChannelChart& chart, SaveDialog* save_dialog = nullptr)
      : model_(model), chart_(chart), save_dialog_(save_dialog) {}
  void SetSaveDialog(SaveDialog* dialog) { save_dialog_ = dialog; }

  void SaveChart(Format format);
  void SaveChartTo(const QString& path, Format format);
  void CopyChart();

 private:
  BatchModel& model_;
  ChannelChart& chart_;
  SaveDialog* save_dialog_;
};

}  // namespace oribi2::ui
