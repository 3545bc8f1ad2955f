#include "ui/window_commands.h"

#include <QAction>

#include "ui/main_window.h"

namespace oribi2::ui {

WindowCommands::WindowCommands(MainWindow& window)
    : dialog_(&window), open_(window, &dialog_), view_(window), files_(window, open_) {
  window.decoder().AddRunListener(&open_);
  window.decoder().AddRunListener(&view_);
  QObject::connect(window.OpenAction(), &QAction::triggered, &view_, [this] { open_.OpenLogs(); });
  QObject::connect(window.WriteReportAction(), &QAction::triggered, &view_,
                   [this] { files_.WriteReportFile(); });
  QObject::connect(window.WriteMagTableAction(), &QAction::triggered, &view_,
                   [this] { files_.WriteMagTableFile(); });
}

}  // namespace oribi2::ui
