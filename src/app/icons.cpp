// SPDX-License-Identifier: GPL-3.0-or-later
// Usage: oribi2-icons FOLDER
// Writes the program's icon for installation: oribi2-decoder-48.png, oribi2-decoder-128.png
// and the scalable oribi2-decoder.svg, all drawn by the code that draws the window's icon.
#include <QGuiApplication>
#include <QPainter>
#include <QSvgGenerator>
#include <iostream>

#include "ui/window/program_icon.h"

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::cerr << "usage: oribi2-icons FOLDER\n";
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/oribi2-decoder");
  for (const int size : {48, 128}) {
    const QString path = folder + QStringLiteral("-%1.png").arg(size);
    if (!oribi2::ui::ProgramImage(size).save(path, "PNG")) {
      std::cerr << "cannot write " << path.toStdString() << "\n";
      return 1;
    }
  }
  QSvgGenerator svg;
  svg.setFileName(folder + QStringLiteral(".svg"));
  svg.setSize(QSize(oribi2::ui::kProgramIconUnits, oribi2::ui::kProgramIconUnits));
  svg.setViewBox(QRect(0, 0, oribi2::ui::kProgramIconUnits, oribi2::ui::kProgramIconUnits));
  svg.setTitle(QStringLiteral("Oribi-2 Telemetry Decoder"));
  QPainter painter;
  if (!painter.begin(&svg)) {
    std::cerr << "cannot write " << folder.toStdString() << ".svg\n";
    return 1;
  }
  oribi2::ui::PaintProgramIcon(painter);
  painter.end();
  return 0;
}
