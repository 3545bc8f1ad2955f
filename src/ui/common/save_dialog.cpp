// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/common/save_dialog.h"

#include <QFileDialog>
#include <QRegularExpression>

#include "ui/common/qt_paths.h"

namespace oribi2::ui {

StatusMessage WriteResultText(const WriteResult& result) {
  // A success converts implicitly into a note-kind StatusMessage.
  if (result.ok()) return ShownName(result.path) + QStringLiteral(" written");
  return {ShownName(result.path) + QStringLiteral(": not written: ") +
              ToQString(result.error.message()),
          MessageKind::kFailure};
}

QString QtSaveDialog::ChooseSavePath(const SaveQuestion& question) {
  QFileDialog dialog(parent_, question.title);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters({question.filter, QStringLiteral("All Files (*)")});
  // The first "*.ext" in the filter sets the default suffix: "PNG pictures (*.png)" yields "png".
  // A filter without that pattern adds no suffix.
  const QRegularExpressionMatch suffix =
      QRegularExpression(QStringLiteral("\\*\\.(\\w+)")).match(question.filter);
  if (suffix.hasMatch()) dialog.setDefaultSuffix(suffix.captured(1));
  dialog.selectFile(question.proposed);
  // A cancel or an empty selection both return an empty string, which callers read as cancelled.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front();
}

}  // namespace oribi2::ui
