// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <optional>
#include <string>

#include "exports/interrupt_cleanup.h"
#include "exports/number_text.h"
#include "program_info.h"
#include "batch/log_decoder.h"
#include "ui/window/display_check.h"
#include "ui/window/main_window.h"
#include "ui/common/ui_style.h"

namespace {

// --help, --version and wrong options are answered on the terminal, before Qt's window system
// is started, so that they need no display; otherwise the logs named.
std::optional<int> AnswerOnTerminal(int argc, char* argv[], QStringList& logs) {
  QCoreApplication::setOrganizationName(QStringLiteral("oribi2"));
  QCoreApplication::setApplicationName(QStringLiteral("oribi2-decoder"));
  QCoreApplication::setApplicationVersion(QString::fromUtf8(
      oribi2::kProgramVersion.data(), static_cast<qsizetype>(oribi2::kProgramVersion.size())));
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QString::fromUtf8(oribi2::kProgramTitle.data(),
                        static_cast<qsizetype>(oribi2::kProgramTitle.size())) +
      QStringLiteral(": decodes KISS logs of the spacecraft's beacons and\n"
                     "shows their telemetry in a window."));
  parser.addPositionalArgument(QStringLiteral("logs"),
                               QStringLiteral("KISS logs (.kss) to decode as one batch as soon as "
                                              "the window shows, as if chosen with Open."),
                               QStringLiteral("[logs...]"));
  const QCommandLineOption help = parser.addHelpOption();
  // -V as the batch tool has it; -v, Qt's own, still works.
  const QCommandLineOption version(
      {QStringLiteral("V"), QStringLiteral("v"), QStringLiteral("version")},
      QStringLiteral("Displays version information."));
  parser.addOption(version);
  const bool parsed = parser.parse(arguments);
  if (parsed && parser.isSet(help)) {
    // Without an application object the parser cannot know the program's name.
    QString text = parser.helpText();
    text.replace(QStringLiteral("<executable_name>"), QCoreApplication::applicationName());
    std::fputs(text.toLocal8Bit().constData(), stdout);
    return 0;
  }
  if (parsed && parser.isSet(version)) {
    std::fputs(QStringLiteral("%1 %2\n")
                   .arg(QCoreApplication::applicationName(), QCoreApplication::applicationVersion())
                   .toLocal8Bit()
                   .constData(),
               stdout);
    return 0;
  }
  if (!parsed) {
    std::fputs((QStringLiteral("oribi2-decoder: ") + parser.errorText() +
                QStringLiteral("\nTry 'oribi2-decoder --help'.\n"))
                   .toLocal8Bit()
                   .constData(),
               stderr);
    return 2;
  }
  logs = parser.positionalArguments();
  return std::nullopt;
}

}  // namespace

int main(int argc, char* argv[]) {
  QStringList logs;
  if (const std::optional<int> answered = AnswerOnTerminal(argc, argv, logs)) return *answered;
  // Before the application object, which would abort with Qt's own plugin message.
  const std::string no_display =
      oribi2::ui::NoDisplayProblem({qEnvironmentVariable("QT_QPA_PLATFORM").toStdString(),
                                    qEnvironmentVariable("DISPLAY").toStdString(),
                                    qEnvironmentVariable("WAYLAND_DISPLAY").toStdString()});
  if (!no_display.empty()) {
    std::fputs(no_display.c_str(), stderr);
    return 1;
  }
  oribi2::InstallInterruptCleanup();
  QApplication app(argc, argv);
  QApplication::setFont(oribi2::ui::UiFont(oribi2::ui::kRegularPoints));

  // Record times in the system's zone and locale, written as the batch tool writes them.
  oribi2::LogDecoder decoder;
  decoder.SetDecimalSeparator(oribi2::SystemDecimalSeparator().separator);

  oribi2::ui::MainWindow window(decoder);
  window.PlaceAtStart();
  window.show();
  // The limits file of the last session, before any log is decoded.
  window.LoadRememberedLimits();
  // Logs named on the command line: one batch, as if chosen with Open.
  if (!logs.isEmpty()) window.OpenLogsSoon(logs);
  return QApplication::exec();
}
