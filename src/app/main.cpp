#include <QApplication>
#include <QScreen>

#include "decoding/decoder.h"
#include "exports/interrupt_cleanup.h"
#include "ui/main_window.h"
#include "ui/ui_style.h"

int main(int argc, char* argv[]) {
  oribi2::InstallInterruptCleanup();
  QApplication app(argc, argv);
  QApplication::setFont(oribi2::ui::UiFont(oribi2::ui::kRegularPoints));

  // Record times in the system's zone and locale, written as the batch tool writes them.
  oribi2::Decoder decoder;
  decoder.SetDecimalSeparator(oribi2::ui::DecimalSeparator());

  oribi2::ui::MainWindow window(decoder);
  window.adjustSize();
  if (const QScreen* screen = window.screen()) {
    QRect centred = window.frameGeometry();
    centred.moveCenter(screen->availableGeometry().center());
    window.move(centred.topLeft());
  }
  window.show();
  // Logs named on the command line: one batch, as if chosen with Open.
  const QStringList logs = QApplication::arguments().mid(1);
  if (!logs.isEmpty()) window.OpenLogsSoon(logs);
  return QApplication::exec();
}
