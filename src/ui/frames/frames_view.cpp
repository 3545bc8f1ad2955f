// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/frames/frames_view.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include "ui/common/qt_paths.h"
#include "ui/frames/frame_dump.h"

namespace oribi2::ui {

// `frames` and `model` are held by reference and must outlive the dialog. Every widget is parented
// to it.
FramesDialog::FramesDialog(FramesModel& frames, BatchModel& model, QWidget* parent)
    : QDialog(parent),
      frames_(frames),
      model_(model),
      filter_(new QComboBox(this)),
      count_(new QLabel(this)),
      table_(new QTableView(this)),
      dump_(new QPlainTextEdit(this)) {
  setObjectName(QStringLiteral("FramesDialog"));
  setWindowTitle(QStringLiteral("Frames"));
  resize(760, 620);

  filter_->setObjectName(QStringLiteral("FramesFilter"));
  // Each entry carries its VerdictSet as item data. SetFilter finds entries by that data, so it
  // matches only all verdicts, the rejected ones, or a single verdict's bit.
  filter_->addItem(QStringLiteral("All frames"), kAllVerdicts);
  filter_->addItem(QStringLiteral("Rejected frames"), kRejectedVerdicts);
  for (const FrameVerdict verdict : kFrameVerdicts) {
    filter_->addItem(ToQString(std::string(VerdictName(verdict))), VerdictBit(verdict));
  }
  auto* filter_label = new QLabel(QStringLiteral("&Show:"), this);
  filter_label->setBuddy(filter_);
  count_->setObjectName(QStringLiteral("FramesCount"));

  table_->setObjectName(QStringLiteral("FramesTable"));
  table_->setModel(&frames_);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setWordWrap(false);
  // Fixed row heights and no row numbers: a million rows cost what the rows in view cost.
  table_->verticalHeader()->hide();
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Rows are the font's height plus 4 pixels.
  table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 4);
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->setColumnWidth(FramesModel::kLog, 160);
  for (const int column : {FramesModel::kFrame, FramesModel::kOffset, FramesModel::kLength,
                           FramesModel::kRecord}) {
    table_->setColumnWidth(column, 80);
  }
  table_->setColumnWidth(FramesModel::kVerdict, 100);

  dump_->setObjectName(QStringLiteral("FrameDump"));
  dump_->setReadOnly(true);
  dump_->setLineWrapMode(QPlainTextEdit::NoWrap);
  dump_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

  auto* top = new QHBoxLayout;
  top->addWidget(filter_label);
  top->addWidget(filter_);
  top->addStretch();
  top->addWidget(count_);
  auto* split = new QSplitter(Qt::Vertical, this);
  split->addWidget(table_);
  split->addWidget(dump_);
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 2);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(split);

  // The model resets; that clears the selection, and the dump of the frame that was chosen no
  // longer fits a row.
  connect(filter_, &QComboBox::currentIndexChanged, this, [this](int index) {
    frames_.SetFilter(static_cast<VerdictSet>(filter_->itemData(index).toUInt()));
    dump_->clear();
    ShowCount();
  });
  connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            // After a reset the current index can be invalid; then there is no frame to show.
            if (current.isValid()) ShowFrame(current.row());
          });
  // Live frames add rows without a reset, so the count follows them here.
  connect(&frames_, &QAbstractItemModel::rowsInserted, this, [this] { ShowCount(); });
  // Clear and SetFilter both reset the model; either way the shown dump no longer belongs to a
  // row.
  connect(&frames_, &QAbstractItemModel::modelReset, this, [this] {
    dump_->clear();
    ShowCount();
  });
  ShowCount();
}

void FramesDialog::SetFilter(VerdictSet verdicts) {
  const int index = filter_->findData(verdicts);
  // A set with no entry leaves the filter as it is. Choosing the entry already current emits no
  // currentIndexChanged, so the model is not reset again.
  if (index >= 0) filter_->setCurrentIndex(index);
}

void FramesDialog::ChooseRow(int row) {
  // Setting the current index emits currentRowChanged, which shows the frame just as a click does.
  // A row out of range gives an invalid index, and nothing is shown.
  table_->setCurrentIndex(frames_.index(row, FramesModel::kFrame));
}

QString FramesDialog::DumpText() const { return dump_->toPlainText(); }

void FramesDialog::ShowCount() {
  const int shown = frames_.rowCount();
  // With 40 frames and 12 shown by the filter, this reads "12 of 40 frames".
  count_->setText(shown == frames_.FrameCount()
                      ? QStringLiteral("%1 frames").arg(shown)
                      : QStringLiteral("%1 of %2 frames").arg(shown).arg(frames_.FrameCount()));
}

void FramesDialog::ShowFrame(int row) {
  const FramesModel::Frame frame = frames_.FrameOnRow(row);
  QString text = QStringLiteral("%1, frame %2 at offset %3: %4 bytes, %5")
                     .arg(QFileInfo(ToQString(frame.log->path)).fileName())
                     .arg(frame.number)
                     .arg(frame.offset)
                     .arg(frame.length)
                     .arg(ToQString(std::string(VerdictName(frame.verdict))));
  if (frame.record > 0) text += QStringLiteral(", record %1").arg(frame.record);
  text += QLatin1Char('\n');
  // The bytes are read from the log each time a frame is chosen; the model does not keep them.
  const FrameBytesBack back = ReadFrameBack(*frame.log, frame.offset, frame.length);
  if (!back.problem.isEmpty()) {
    text += back.problem + QLatin1Char('\n');
  } else {
    text += QLatin1Char('\n') + FrameHeaderText(back.bytes, frame.length) +
            QStringLiteral("\n\n");
    // The read gives back at most what the reader kept, so a longer frame is dumped only in part,
    // and the dump says so.
    if (static_cast<std::int64_t>(back.bytes.size()) < frame.length) {
      text += QStringLiteral("Its first %1 bytes, as the reader keeps them:\n")
                  .arg(back.bytes.size());
    }
    text += HexDumpText(back.bytes);
  }
  dump_->setPlainText(text);
  // Only a frame that became a record, and whose record the batch model holds (numbered from 1),
  // moves the window to that record.
  if (frame.verdict == FrameVerdict::kRecord && frame.record > 0 &&
      frame.record <= model_.RecordCount()) {
    model_.SetPosition(static_cast<int>(frame.record));
  }
}

// The collector's callback runs where the batch is decoded. worker.Tell hands a task over, and
// that task takes what has been collected so far and appends it, naming a live session's frames
// after the model's current file at that moment.
FramesFeature::FramesFeature(BatchModel& model, LogDecoder& decoder, BatchWorker& worker,
                             QWidget* dialog_parent)
    : model_(model),
      decoder_(decoder),
      dialog_parent_(dialog_parent),
      collector_([this, &worker] {
        worker.Tell([this] { frames_.Append(collector_.Take(), model_.CurrentFile()); });
      }) {
  connect(&model_, &BatchModel::BatchStarted, this, [this] {
    // The collector and the table restart together, so no frame of the last batch is appended to
    // the new one.
    collector_.StartBatch();
    frames_.Clear();
  });
  // frames_ is declared before collector_, so it exists before the decoder can call the collector.
  decoder_.SetFrameListener(&collector_);
  decoder_.AddRunListener(&collector_);
}

FramesFeature::~FramesFeature() {
  // The decoder forgets the collector before collector_ is destroyed, so it cannot call into a
  // destroyed object.
  decoder_.SetFrameListener(nullptr);
  decoder_.RemoveRunListener(&collector_);
}

void FramesFeature::Show(VerdictSet verdicts) {
  // The dialog is made on first use. QPointer turns null if the dialog is deleted, and then a new
  // one is made here.
  if (!dialog_) dialog_ = new FramesDialog(frames_, model_, dialog_parent_);
  dialog_->SetFilter(verdicts);
  dialog_->show();
  dialog_->raise();
  dialog_->activateWindow();
}

}  // namespace oribi2::ui
