// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chart/chart_commands.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QSvgGenerator>

#include "decoding/file_error.h"
#include "exports/batch_logs.h"
#include "exports/text_file_writer.h"
#include "ui/chart/channel_chart.h"
#include "ui/common/qt_paths.h"

namespace oribi2::ui {

namespace {

// PNG pictures are drawn at twice the window's pixels, sharp enough for a report.
constexpr double kPngScale = 2.0;

// Through the same writer as every other output: whole or not at all, never over a log.
WriteResult WriteWhole(const QString& path, const QByteArray& bytes, const BatchLogs& logs) {
  // The encoded picture goes to the writer as a single block, and Commit alone decides whether the
  // file is written; the WriteResult it returns carries the path and any error.
  TextFileWriter file(ToPath(path), logs);
  file.Block().append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  file.BlockWritten();
  return file.Commit();
}

}  // namespace

// The picture is the viewport's size times `scale`. For example, an 800×400 viewport at kPngScale
// 2.0 gives a 1600×800 image, and PaintPicture fills that whole rectangle, so the chart is redrawn
// larger rather than copied pixel by pixel.
QImage ChartImage(ChannelChart& chart, double scale) {
  QImage image(chart.viewport()->size() * scale, QImage::Format_ARGB32_Premultiplied);
  // The image is filled white first, so areas the chart leaves unpainted come out white instead of
  // transparent in the PNG and on the clipboard.
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  chart.PaintPicture(painter, QRectF(image.rect()));
  return image;
}

WriteResult WriteChartPng(ChannelChart& chart, const QString& path, const BatchLogs& logs) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // Encoding happens in memory first: if PNG encoding fails, the file is never touched and the
  // result reports kWriteError for the path.
  if (!ChartImage(chart, kPngScale).save(&buffer, "PNG")) {
    return {ToPath(path), make_error_code(FileError::kWriteError)};
  }
  return WriteWhole(path, bytes, logs);
}

WriteResult WriteChartSvg(ChannelChart& chart, const QString& path, const BatchLogs& logs) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // Size and view box are both the viewport's pixel size, so one SVG unit equals one screen pixel;
  // no scale factor is needed, because vectors scale freely.
  const QSize size = chart.viewport()->size();
  QSvgGenerator svg;
  svg.setOutputDevice(&buffer);
  svg.setSize(size);
  svg.setViewBox(QRect(QPoint(0, 0), size));
  svg.setTitle(chart.Caption().trimmed());
  {
    // The painter lives in its own scope so that painting ends, and the generator finishes the SVG
    // in `bytes`, before those bytes are written.
    QPainter painter(&svg);
    painter.setRenderHint(QPainter::Antialiasing);
    chart.PaintPicture(painter, QRectF(QPointF(0, 0), size));
  }
  return WriteWhole(path, bytes, logs);
}

void ChartCommands::SaveChart(Format format) {
  // Without a dialog the command does nothing; SaveChartTo is the entry point that needs no
  // dialog.
  if (save_dialog_ == nullptr) return;
  const bool png = format == Format::kPng;
  // Beside the log decoded last, named after the channel.
  const QString folder = model_.CurrentFile().isEmpty()
                             ? QDir::currentPath()
                             : QFileInfo(model_.CurrentFile()).absolutePath();
  const QString caption = chart_.Caption().trimmed();
  // A caption that is empty after trimming proposes "chart", so a blank caption suggests chart.png
  // or chart.svg in the chosen folder.
  const QString name = caption.isEmpty() ? QStringLiteral("chart") : caption;
  const QString path = save_dialog_->ChooseSavePath(
      {png ? QStringLiteral("Save Chart as PNG") : QStringLiteral("Save Chart as SVG"),
       QDir(folder).filePath(name + (png ? QStringLiteral(".png") : QStringLiteral(".svg"))),
       png ? QStringLiteral("PNG pictures (*.png)") : QStringLiteral("SVG pictures (*.svg)")});
  // An empty path from the dialog ends the command with no file written and no status shown.
  if (path.isEmpty()) return;
  SaveChartTo(path, format);
}

void ChartCommands::SaveChartTo(const QString& path, Format format) {
  const BatchLogs& logs = model_.Logs();
  // The status line shows the write's outcome text whether the write succeeded or failed.
  const WriteResult result = format == Format::kPng ? WriteChartPng(chart_, path, logs)
                                                    : WriteChartSvg(chart_, path, logs);
  model_.ShowStatus(WriteResultText(result));
}

void ChartCommands::CopyChart() {
  // The clipboard gets the picture at window size (scale 1.0), not the doubled PNG size, and the
  // status says it was copied.
  QApplication::clipboard()->setImage(ChartImage(chart_, 1.0));
  model_.ShowStatus(QStringLiteral("Chart copied"));
}

}  // namespace oribi2::ui
