#include <QApplication>
#include <QScreen>
#include <iostream>
#include <string_view>

#include "exports/interrupt_cleanup.h"
#include "exports/number_text.h"
#include "program_info.h"
#include "run/log_decoder.h"
#include "ui/main_window.h"
#include "ui/ui_style.h"

int main(int argc, char* argv[]) {
  // Before Qt is started, so that no display is needed.
  if (argc == 2 && std::string_view(argv[1]) == "--version") {
    std::cout << "oribi2-decoder " << oribi2::kProgramVersion << "\n";
    return 0;
  }
  oribi2::InstallInterruptCleanup();
  QApplication app(argc, argv);
  QApplication::setFont(oribi2::ui::UiFont(oribi2::ui::kRegularPoints));

  // Record times in the system's zone and locale, written as the batch tool writes them.
  oribi2::LogDecoder decoder;
  decoder.SetDecimalSeparator(oribi2::SystemDecimalSeparator().separator);

  oribi2::ui::MainWindow window(decoder);
  window.adjustSize();
  if (const QScreen* screen = window.screen()) {
    QRect centred = window.frameGeometry();
    centred.moveCenter(screen->availableGeometry().center());
    window.move(centred.topLeft());
  }
  window.show();
  return QApplication::exec();
}
