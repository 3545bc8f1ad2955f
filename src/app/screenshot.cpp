// SPDX-License-Identifier: GPL-3.0-or-later
// Usage: oribi2-screenshot LOG OUTPUT.png [RECORD]
// Opens a copy of LOG as one batch, shows record RECORD (42 by default, or the last when there
// are fewer) and saves the window's picture. The copy keeps the run's table file away from the
// log.
#include <QApplication>
#include <QPixmap>
#include <QTemporaryDir>
#include <charconv>
#include <filesystem>
#include <iostream>
#include <string_view>

#include "exports/number_text.h"
#include "batch/log_decoder.h"
#include "ui/window/main_window.h"
#include "ui/common/qt_paths.h"
#include "ui/common/ui_style.h"
#include "ui/window/window_commands.h"

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  int record = 42;
  if (argc == 4) {
    const std::string_view text = argv[3];
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), record);
    if (error != std::errc() || end != text.data() + text.size() || record < 1) argc = 0;
  }
  if (argc != 3 && argc != 4) {
    std::cerr << "usage: oribi2-screenshot LOG OUTPUT.png [RECORD]\n";
    return 2;
  }
  QApplication::setFont(oribi2::ui::UiFont(oribi2::ui::kRegularPoints));
  oribi2::LogDecoder decoder;
  decoder.SetDecimalSeparator(oribi2::SystemDecimalSeparator().separator);
  oribi2::ui::MainWindow window(decoder);
  window.show();

  QTemporaryDir scratch;
  const std::filesystem::path log =
      std::filesystem::path(scratch.path().toStdString()) / "pass.kss";
  std::error_code error;
  if (!scratch.isValid() || !std::filesystem::copy_file(argv[1], log, error)) {
    std::cerr << "cannot copy " << argv[1] << "\n";
    return 1;
  }
  // Through the Open command, as a user would: the run-end refresh shows record 1.
  oribi2::ui::FixedFileDialog dialog(oribi2::ui::ToQString(log));
  window.Commands().Open().SetFileDialog(&dialog);
  window.Commands().Open().OpenLogs();
  // The batch is decoded on the window's worker: the tool runs the window's events until the
  // window has shown its end.
  while (!window.Commands().Worker().Idle()) {
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  if (decoder.RecordCount() == 0) {
    std::cerr << "no records in " << argv[1] << "\n";
    return 1;
  }
  window.SetRecordPosition(record);
  QApplication::processEvents();
  if (!window.grab().save(QString::fromLocal8Bit(argv[2]))) {
    std::cerr << "cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
