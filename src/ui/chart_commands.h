// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QString>
#include <functional>

#include "exports/batch_logs.h"
#include "exports/write_result.h"

namespace oribi2::ui {

class ChannelChart;
class MainWindow;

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
  // Asks where to save: the dialog's title, the suggested path and the filter; an empty answer
  // is a cancel. Tests put a fake in the dialog's place.
  using PathChooser =
      std::function<QString(const QString& title, const QString& suggested, const QString& filter)>;

  explicit ChartCommands(MainWindow& window);
  void SetPathChooser(PathChooser chooser) { choose_path_ = std::move(chooser); }

  void SaveChart(Format format);
  void SaveChartTo(const QString& path, Format format);
  void CopyChart();

 private:
  MainWindow& window_;
  PathChooser choose_path_;
};

}  // namespace oribi2::ui
