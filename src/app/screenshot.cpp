// Usage: oribi2-screenshot LOG OUTPUT.png
// Decodes a copy of LOG as one batch, charts channel 5, shows record 1 and saves the window's
// picture. The copy keeps the run's table file away from the log.
#include <QApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QScrollBar>
#include <QTemporaryDir>
#include <cstdio>
#include <filesystem>

#include "decoding/channel_table.h"
#include "decoding/decoder.h"
#include "exports/number_text.h"
#include "ui/main_window.h"
#include "ui/qt_time_source.h"
#include "ui/ui_style.h"

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc != 3) {
    std::fputs("usage: oribi2-screenshot LOG OUTPUT.png\n", stderr);
    return 2;
  }
  QApplication::setFont(oribi2::ui::UiFont(oribi2::ui::kRegularPoints));
  oribi2::ui::QtTimeSource time_source;
  oribi2::Decoder decoder(&time_source);
  const char separator = oribi2::ui::DecimalSeparator();
  decoder.SetDecimalSeparator(separator);
  oribi2::ui::Form1 window(decoder);
  window.show();

  QTemporaryDir scratch;
  const std::filesystem::path log = std::filesystem::path(scratch.path().toStdString()) / "log.kss";
  std::error_code error;
  if (!scratch.isValid() || !std::filesystem::copy_file(argv[1], log, error)) {
    std::fprintf(stderr, "cannot copy %s\n", argv[1]);
    return 1;
  }
  decoder.StartBatch();
  if (!decoder.DecodeLogFile(log)) {
    std::fprintf(stderr, "cannot decode %s\n", argv[1]);
    return 1;
  }
  const std::int64_t count = decoder.RecordCount();
  window.FillChart(5);
  if (count > 0) {
    const oribi2::TelemetryRecord& record = decoder.Records(1);
    for (int ch = 0; ch < oribi2::kChannelCount; ++ch) {
      const double v = record.Values[static_cast<std::size_t>(ch)];
      const std::string text = oribi2::Channel(ch).display == oribi2::DisplayClass::kInteger
                                   ? oribi2::IntegerText(v)
                                   : oribi2::FixedText(v, separator);
      window.Text1(ch)->setText(QString::fromStdString(text));
    }
    window.HScroll1()->setEnabled(true);
    window.HScroll1()->setMaximum(static_cast<int>(std::min<std::int64_t>(count, 32767)));
    window.Text2()->setText(QStringLiteral("#1 / %1").arg(count));
  }
  QApplication::processEvents();
  if (!window.grab().save(QString::fromLocal8Bit(argv[2]))) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
