// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/open/open_command.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeView>

#include "program_info.h"
#include "ui/common/qt_paths.h"

namespace oribi2::ui {

QString FailureText(const RunFailure& failure) {
  return ShownName(failure.file) + QStringLiteral(": ") +
         ToQString(std::string(StageName(failure.stage))) + QStringLiteral(": ") +
         ToQString(Reason(failure));
}

QString ProgressText(qsizetype log, qsizetype logs, std::int64_t bytes_read,
                     std::int64_t log_size) {
  const QString place = QStringLiteral("Decoding log %1 of %2").arg(log).arg(logs);
  if (log_size <= 0) return place;
  const std::int64_t percent = std::min<std::int64_t>(bytes_read * 100 / log_size, 100);
  return place + QStringLiteral(": %1% read").arg(percent);
}

FileChoice ChoiceFromPaths(const QStringList& paths) {
  if (paths.isEmpty()) return {FileChoice::Outcome::kCancelled, {}};
  QString names;
  if (paths.size() == 1) {
    names = QDir::toNativeSeparators(paths.front());
    // The path and its final NUL.
    if (names.size() + 1 > kNameBufferSize) return {FileChoice::Outcome::kTooLong, {}};
    return {FileChoice::Outcome::kFilesChosen, names};
  }
  // Names typed with folders of their own can lie in different folders: the folder is the one
  // they all lie in.
  QString folder = QFileInfo(paths.front()).absolutePath();
  auto inside = [](const QString& path, const QString& dir) {
    return QFileInfo(path).absoluteFilePath().startsWith(
        dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/'));
  };
  for (const QString& path : paths) {
    while (!inside(path, folder)) {
      QDir up(folder);
      if (!up.cdUp()) break;
      folder = up.absolutePath();
    }
  }
  names = QDir::toNativeSeparators(folder);
  for (const QString& path : paths) {
    names += QChar(0) + QDir::toNativeSeparators(
                            QDir(folder).relativeFilePath(QFileInfo(path).absoluteFilePath()));
  }
  // Every piece ended by a NUL, then one more.
  if (names.size() + 2 > kNameBufferSize) return {FileChoice::Outcome::kTooLong, {}};
  return {FileChoice::Outcome::kFilesChosen, names};
}

namespace {

const QString kAllFiles = QStringLiteral("All Files (*.*)");

// Multiple selection that also takes typed names of files that do not exist, each in its place
// among the others: their run then says why it failed. A typed folder is entered, as usual.
class OpenFileDialog : public QFileDialog {
 public:
  explicit OpenFileDialog(QWidget* parent) : QFileDialog(parent) {
    setOption(QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::ExistingFiles);
    setAcceptMode(QFileDialog::AcceptOpen);
    setNameFilters(
        {QStringLiteral("Log Files (*.kss)"), QStringLiteral("Text Files (*.txt)"), kAllFiles});
    selectNameFilter(QStringLiteral("Log Files (*.kss)"));
    // "*.*" means every file on Windows, but only names with a dot elsewhere: widen it once the
    // dialog has applied it.
    connect(this, &QFileDialog::filterSelected, this, [this](const QString& filter) {
      if (filter != kAllFiles) return;
      if (auto* model = findChild<QFileSystemModel*>())
        model->setNameFilters({QStringLiteral("*")});
    });
    resize(760, 480);
    // Room for the sizes and dates beside the names.
    if (auto* view = findChild<QTreeView*>()) {
      view->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
      view->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    name_edit_ = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (auto* buttons = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))) {
      open_button_ = buttons->button(QDialogButtonBox::Open);
    }
    if (open_button_ != nullptr && name_edit_ != nullptr) {
      // The dialog disables Open while a typed name does not exist, or never enables it for
      // one; such a name is still taken. After the dialog's own reaction to the typing.
      open_button_->installEventFilter(this);
      connect(name_edit_, &QLineEdit::textChanged, this, [this] { KeepOpenEnabled(); });
    }
  }

  // The names as typed (or as the dialog wrote them for the files clicked), in their order;
  // the dialog's own selection drops typed names that do not exist.
  QStringList ChosenNames() const {
    const QStringList typed = name_edit_ != nullptr
                                  ? TypedNames(name_edit_->text(), directory().absolutePath())
                                  : QStringList();
    return typed.isEmpty() ? selectedFiles() : typed;
  }

  void accept() override {
    const QStringList files = ChosenNames();
    if (files.size() == 1 && QFileInfo(files.front()).isDir()) {
      QFileDialog::accept();
      return;
    }
    // Past QFileDialog's own check, which refuses typed names it cannot find in one folder.
    if (!files.isEmpty()) QDialog::accept();  // NOLINT(bugprone-parent-virtual-call)
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == open_button_ && event->type() == QEvent::EnabledChange) KeepOpenEnabled();
    return QFileDialog::eventFilter(watched, event);
  }

 private:
  void KeepOpenEnabled() {
    if (!open_button_->isEnabled() && !name_edit_->text().trimmed().isEmpty()) {
      open_button_->setEnabled(true);
    }
  }

  QLineEdit* name_edit_ = nullptr;
  QPushButton* open_button_ = nullptr;
};

}  // namespace

QStringList TypedNames(const QString& line, const QString& folder) {
  QStringList names;
  if (!line.contains(QLatin1Char('"'))) {
    if (!line.trimmed().isEmpty()) names.append(line);
  } else {
    // "a.kss" "b.kss": every second piece between the quotes is a name.
    const QStringList pieces = line.split(QLatin1Char('"'));
    for (qsizetype i = 1; i < pieces.size(); i += 2) {
      if (!pieces[i].isEmpty()) names.append(pieces[i]);
    }
  }
  for (QString& name : names) {
    if (QDir::isRelativePath(name)) name = QDir(folder).filePath(name);
  }
  return names;
}

FileChoice QtFileDialog::Choose() {
  OpenFileDialog dialog(parent_);
  const QString folder = history_.LastFolder();
  if (!folder.isEmpty() && QFileInfo(folder).isDir()) dialog.setDirectory(folder);
  if (dialog.exec() != QDialog::Accepted) return {FileChoice::Outcome::kCancelled, {}};
  return ChoiceFromPaths(dialog.ChosenNames());
}

OpenCommand::OpenCommand(BatchModel& model, WindowView& window, LogDecoder& decoder,
                         BatchWorker& worker, FileDialog* dialog)
    : model_(model), window_(window), decoder_(decoder), worker_(worker), dialog_(dialog) {}

void OpenCommand::OpenLogs() {
  StartBatch([this] {
    const FileChoice choice = dialog_ != nullptr ? dialog_->Choose() : FileChoice{};
    switch (choice.outcome) {
      case FileChoice::Outcome::kFilesChosen:
        FillQueue(choice.names);
        return true;
      case FileChoice::Outcome::kCancelled:
        return true;  // the previous queue is decoded again
      case FileChoice::Outcome::kTooLong: {
        QMessageBox box(QMessageBox::NoIcon, ToQString(std::string(kProgramTitle)),
                        QString::fromUtf8(kTooManyFilesMessage), QMessageBox::Ok,
                        window_.DialogParent());
        box.exec();
        return false;
      }
      case FileChoice::Outcome::kFailed:
        return false;
    }
    return false;
  });
}

void OpenCommand::OpenPaths(const QStringList& paths) {
  // Straight into the queue: the dialog's name buffer and its folder-and-names form are the
  // dialog's alone.
  StartBatch([this, &paths] {
    if (paths.isEmpty()) return true;
    QStringList queue;
    for (const QString& path : paths) {
      queue.append(QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath())));
    }
    model_.SetQueue(queue);
    return true;
  });
}

void OpenCommand::StartBatch(const std::function<bool()>& fill_queue) {
  QString refused;
  switch (model_.Busy()) {
    case BatchModel::Activity::kIdle:
      break;
    case BatchModel::Activity::kDecoding:
      // Starting a batch inside a batch would pull the records from under the running one.
      refused = QStringLiteral("A batch is being decoded: Open is not available until it ends");
      break;
    case BatchModel::Activity::kWriting:
      refused = QStringLiteral(
          "A table is being written: Open is not available until it is written");
      break;
    case BatchModel::Activity::kReceiving:
      refused = QStringLiteral("Receiving live: Open is not available until Stop Receiving");
      break;
  }
  if (!refused.isEmpty()) {
    own_status_ = refused;
    model_.ShowStatus(own_status_);
    return;
  }
  model_.StartBatch();
  if (fill_queue()) DecodeQueue();
}

void OpenCommand::FillQueue(const QString& names) {
  QStringList queue;
  if (!names.contains(QChar(0))) {
    queue.append(names);
    model_.SetQueue(queue);
    return;
  }
  const QStringList pieces = names.split(QChar(0));
  const QString& folder = pieces.front();
  for (qsizetype i = 1; i < pieces.size(); ++i) {
    if (pieces[i].isEmpty()) continue;
    // One separator between folder and name, whatever the folder ends with.
    queue.append(folder + QDir::separator() + pieces[i]);
  }
  model_.SetQueue(queue);
}

void OpenCommand::DecodeQueue() {
  decoding_ = model_.Queue();
  if (decoding_.isEmpty()) return;
  model_.SetBusy(BatchModel::Activity::kDecoding);
  history_.Remember(decoding_);
  std::vector<BatchLog> logs;
  for (const QString& name : decoding_) logs.push_back({ToPath(name)});
  own_status_.clear();
  model_.ShowStatus(own_status_);
  log_number_ = 0;
  decoded_ = 0;
  rejected_ = 0;
  stamps_ = 0;
  details_.clear();
  latest_failure_.clear();
  worker_.Run(
      [this, logs] {
        decoding_batch_ = true;
        decoder_.DecodeBatch(logs);
        decoding_batch_ = false;
        return BatchEnd{decoder_.RecordCount(), decoder_.Logs()};
      },
      [this](const BatchEnd& end) { EndOfBatch(end); });
}

void OpenCommand::EndOfBatch(const BatchEnd& end) {
  SetBusyPointer(false);
  model_.SetLogs(end.logs);
  model_.SetBusy(BatchModel::Activity::kIdle);
  if (ending_) return;
  // A failure stays on show, and so does what another command reported during the batch;
  // otherwise a one-line summary of the batch.
  if (latest_failure_.isEmpty() && model_.StatusText() != own_status_) return;
  const QString summary =
      QStringLiteral("%1 file(s), %2 records, ").arg(decoded_).arg(end.record_count) +
      RejectedFramesText(rejected_, stamps_);
  own_status_ = latest_failure_.isEmpty() ? summary : latest_failure_;
  QStringList details = details_;
  details.prepend(summary);
  model_.ShowStatus(own_status_, details.join(QLatin1Char('\n')));
}

void OpenCommand::SetBusyPointer(bool busy) {
  if (busy == busy_) return;
  busy_ = busy;
  // Over the whole window, its value boxes included, which have pointers of their own.
  if (busy) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

void OpenCommand::LogStarting(std::size_t index, std::size_t /*count*/,
                              const std::filesystem::path& /*log*/) {
  // Before the batch checks whether it was abandoned.
  if (ending_) decoder_.AbandonRun();
  worker_.Tell([this, index] {
    const qsizetype k = static_cast<qsizetype>(index);
    if (k >= decoding_.size()) return;
    log_number_ = k + 1;
    model_.SetCurrentFile(decoding_[k]);
    window_.ShowFileBeingDecoded(decoding_[k]);
  });
}

void OpenCommand::RunStarted() {
  last_progress_ = std::chrono::steady_clock::now();
  // The run's store, for the window to read what it publishes.
  worker_.Tell([this, store = decoder_.SharedStore()] {
    model_.SetStore(store);
    SetBusyPointer(true);
  });
}

void OpenCommand::FrameDone() {
  if (ending_) decoder_.AbandonRun();
  if (!decoding_batch_) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - last_progress_ < std::chrono::milliseconds(progress_interval_ms_)) return;
  last_progress_ = now;
  worker_.Tell([this, progress = decoder_.RunProgress()] { ShowProgress(progress); });
}

void OpenCommand::ShowProgress(const LogDecoder::Progress& progress) {
  // What another command reported stays on show.
  if (model_.StatusText() != own_status_) return;
  own_status_ = ProgressText(log_number_, decoding_.size(), progress.bytes_read, progress.log_size);
  model_.ShowStatus(own_status_);
}

void OpenCommand::RunFinished(std::int64_t record_count) {
  // The logs read so far, which no output may replace.
  worker_.Tell([this, record_count, logs = decoder_.Logs()] {
    model_.SetLogs(logs);
    // The pointer is normal again before the refresh begins.
    SetBusyPointer(false);
    model_.FinishRun(record_count);
  });
}

void OpenCommand::RunReported(const RunReport& run) {
  worker_.Tell([this, run] {
    // The log as the queue names it.
    const QString log = decoded_ < decoding_.size() ? decoding_[decoded_] : ToQString(run.log);
    rejected_ += run.counts.Rejected();
    stamps_ += run.counts.rejected_command9;
    ++decoded_;
    details_.append(QStringLiteral("%1: %2 records, ")
                        .arg(ShownName(log))
                        .arg(run.counts.records_appended) +
                    RejectedFramesText(run.counts.Rejected(), run.counts.rejected_command9));
    for (const RunFailure& failure : run.failures) {
      latest_failure_ = FailureText(failure);
      details_.append(latest_failure_);
    }
  });
}

}  // namespace oribi2::ui
