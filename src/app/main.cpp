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
std::optional<int> AnswerOnTerminal(int argc, char* argv[], oribi2::ui::StartRequest& request) {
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
  // The batch tool's options for a station display, in the same forms: "--name=value" or
  // "--name value".
  const QCommandLineOption limits(
      QStringLiteral("limits"),
      QStringLiteral("Judge every value against the limits in <file> (TOML), as File > Load "
                     "Limits... does; a file refused leaves the window without limits."),
      QStringLiteral("file"));
  const QCommandLineOption receive(
      QStringLiteral("receive"),
      QStringLiteral("Start receiving beacons live from <source> at once: tcp:HOST:PORT, "
                     "serial:DEVICE:BAUD or file:LOG, as oribi2-batch takes it."),
      QStringLiteral("source"));
  const QCommandLineOption capture_dir(
      QStringLiteral("capture-dir"),
      QStringLiteral("With --receive from a TNC, capture every byte in <dir> (default: the "
                     "capture folder of the last live session)."),
      QStringLiteral("dir"));
  parser.addOptions({limits, receive, capture_dir});
  bool parsed = parser.parse(arguments);
  QString usage_problem = parser.errorText();
  if (parsed && parser.isSet(capture_dir) && !parser.isSet(receive)) {
    usage_problem = QStringLiteral("--capture-dir needs --receive");
  } else if (parsed && parser.isSet(receive) && !parser.positionalArguments().isEmpty()) {
    usage_problem = QStringLiteral("a live session reads no logs: ") +
                    parser.positionalArguments().front();
  }
  parsed = parsed && (!parser.isSet(capture_dir) || parser.isSet(receive)) &&
           (!parser.isSet(receive) || parser.positionalArguments().isEmpty());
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
    std::fputs((QStringLiteral("oribi2-decoder: ") + usage_problem +
                QStringLiteral("\nTry 'oribi2-decoder --help'.\n"))
                   .toLocal8Bit()
                   .constData(),
               stderr);
    return 2;
  }
  request.logs = parser.positionalArguments();
  request.limits_file = parser.value(limits);
  request.receive = parser.value(receive);
  request.capture_dir = parser.value(capture_dir);
  return std::nullopt;
}

}  // namespace

int main(int argc, char* argv[]) {
  oribi2::ui::StartRequest request;
  if (const std::optional<int> answered = AnswerOnTerminal(argc, argv, request)) {
    return *answered;
  }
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
  // The limits (given, or those of the last session) before any record is judged; then a live
  // session or the logs named. A refusal leaves its part out and is told here too: a display
  // started by a script has no one at its terminal, and its log keeps the reason.
  for (const QString& refused : window.Start(request)) {
    std::fputs((QStringLiteral("oribi2-decoder: ") + refused + QLatin1Char('\n'))
                   .toLocal8Bit()
                   .constData(),
               stderr);
  }
  return QApplication::exec();
}
