// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <memory>

#include "batch/log_decoder.h"
#include "ui/common/batch_model.h"
#include "ui/common/batch_worker.h"
#include "ui/frames/frame_collector.h"
#include "ui/frames/frames_model.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QTableView;

namespace oribi2::ui {

// The Frames view: the batch's frames in a table, filtered by verdict, and the chosen frame's
// bytes read back from its log as a dump with its AX.25 header named. Choosing a frame that
// became a record shows that record. Modeless; it grows as frames arrive.
class FramesDialog : public QDialog {
  Q_OBJECT

 public:
  FramesDialog(FramesModel& frames, BatchModel& model, QWidget* parent = nullptr);

  // Shows the frames whose verdict `verdicts` holds, as the filter's entry for them does.
  void SetFilter(VerdictSet verdicts);
  // Chooses the frame on `row` of the table, as a click on it does.
  void ChooseRow(int row);
  QTableView& Table() const { return *table_; }
  // The chosen frame's dump as shown.
  QString DumpText() const;

 private:
  void ShowFrame(int row);
  void ShowCount();

  FramesModel& frames_;
  BatchModel& model_;
  QComboBox* filter_;
  QLabel* count_;
  QTableView* table_;
  QPlainTextEdit* dump_;
};

// The frames of every batch, collected where the batch is decoded (logs and live sessions) and
// handed to the window's thread as they come, and the Frames view opened on them.
class FramesFeature : public QObject {
  Q_OBJECT

 public:
  // `decoder` and `worker` must outlive the feature; frames are collected from now on.
  FramesFeature(BatchModel& model, LogDecoder& decoder, BatchWorker& worker,
                QWidget* dialog_parent);
  ~FramesFeature() override;
  FramesFeature(const FramesFeature&) = delete;
  FramesFeature& operator=(const FramesFeature&) = delete;

  // Opens the view, or brings it to the front, showing the frames `verdicts` holds.
  void Show(VerdictSet verdicts = kAllVerdicts);
  FramesModel& Frames() { return frames_; }
  // Null until the view is first opened.
  FramesDialog* Dialog() const { return dialog_; }

 private:
  BatchModel& model_;
  LogDecoder& decoder_;
  QWidget* dialog_parent_;
  FramesModel frames_;
  FrameCollector collector_;
  QPointer<FramesDialog> dialog_;
};

}  // namespace oribi2::ui
