// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QString>

#include "exports/batch_logs.h"
#include "exports/write_result.h"
#include "batch/log_decoder.h"
#include "ui/open/file_commands.h"
#include "ui/common/window_view.h"

namespace oribi2::ui {

class ChannelChart;
class OpenCommand;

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

  // Pictures are proposed beside the log `open` decoded last. `save_dialog` must outlive the
  // commands, or be replaced before it goes.
  ChartCommands(WindowView& window, const LogDecoder& decoder, const OpenCommand& open,
                SaveDialog* save_dialog = nullptr)
      : window_(window), decoder_(decoder), open_(open), save_dialog_(save_dialog) {}
  void SetSaveDialog(SaveDialog* dialog) { save_dialog_ = dialog; }

  void SaveChart(Format format);
  void SaveChartTo(const QString& path, Format format);
  void CopyChart();

 private:
  WindowView& window_;
  const LogDecoder& decoder_;
  const OpenCommand& open_;
  SaveDialog* save_dialog_;
};

}  // namespace oribi2::ui
