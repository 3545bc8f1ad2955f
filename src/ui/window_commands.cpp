#include "ui/window_commands.h"

#include <QAction>

#include "ui/main_window.h"

namespace oribi2::ui {

WindowCommands::WindowCommands(MainWindow& form)
    : dialog_(&form), open_(form, &dialog_), view_(form), files_(form, open_) {
  form.decoder().AddRunListener(&open_);
  form.decoder().AddRunListener(&view_);
  QObject::connect(form.MenuFileOpen(), &QAction::triggered, &view_,
                   [this] { open_.MenuFileOpen_Click(); });
  QObject::connect(form.WriteTLMFile(), &QAction::triggered, &view_,
                   [this] { files_.WriteTLMFile_Click(); });
  QObject::connect(form.MnuWriteMagFile(), &QAction::triggered, &view_,
                   [this] { files_.MnuWriteMagFile_Click(); });
}

}  // namespace oribi2::ui
