#include <QApplication>
#include <QScreen>

#include "decoding/decoder.h"
#include "ui/main_window.h"
#include "ui/qt_time_source.h"
#include "ui/ui_style.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setFont(oribi2::ui::UiFont(oribi2::ui::kRegularPoints));

  oribi2::ui::QtTimeSource time_source;
  oribi2::Decoder decoder(&time_source);
  decoder.SetDecimalSeparator(oribi2::ui::DecimalSeparator());

  oribi2::ui::Form1 window(decoder);
  window.adjustSize();
  if (const QScreen* screen = window.screen()) {
    QRect centred = window.frameGeometry();
    centred.moveCenter(screen->availableGeometry().center());
    window.move(centred.topLeft());
  }
  window.show();
  return QApplication::exec();
}
