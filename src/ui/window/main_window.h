// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "decoding/channel_table.h"
#include "program_info.h"
#include "batch/log_decoder.h"
#include "ui/window/about_dialog.h"
#include "ui/window/messages_dialog.h"
#include "ui/chart/channel_chart.h"
#include "ui/frames/frames_model.h"
#include "ui/panel/channel_panel.h"
#include "ui/common/open_history.h"
#include "ui/common/batch_model.h"
#include "ui/common/window_view.h"

class QAction;
class QFrame;
class QGroupBox;
class QMenu;

namespace oribi2::ui {

class ChartFeed;
class ChartViewMenu;
class RecordScrollBar;
class WindowCommands;
class WindowRoom;

// What the command line asks the window to do as it starts, with the batch tool's options.
struct StartRequest {
  QStringList logs;     // decoded as one batch
  QString limits_file;  // --limits; empty: the file of the last session
  QString receive;      // --receive SOURCE, as the batch tool takes it; empty: none
  QString capture_dir;  // --capture-dir; empty: the folder remembered from the last session
};

// "#7 / 120": the position and the number of records.
QString PositionText(std::int64_t position, std::int64_t record_count);

// The main window: menus, the channel panel, the chart and the bottom line with the status,
// the record position and the scroll bar that moves through the records. It composes the
// features around one BatchModel: its scroll bar, option buttons and status line are views and
// editors of the model, the features show what they have to show through its WindowView, and
// its menu actions call them.
class MainWindow : public QMainWindow, public WindowView {
  Q_OBJECT

 public:
  // `decoder` holds the records the window shows and must outlive it.
  explicit MainWindow(LogDecoder& decoder, QWidget* parent = nullptr);
  ~MainWindow() override;

  LogDecoder& Decoder() const { return decoder_; }
  BatchModel& Model() { return model_; }
  char DecimalSeparator() const { return decoder_.DecimalSeparator(); }

  // Open, the record view and the "TLM File" menu.
  WindowCommands& Commands() const { return *commands_; }

  // The status line, as the model holds it.
  void ShowStatus(const QString& text, const QString& details = {}) {
    model_.ShowStatus(text, details);
  }
  QString StatusText() const { return model_.StatusText(); }
  // The record on show, as if the user had moved the scroll bar there.
  int RecordPosition() const { return model_.Position(); }
  void SetRecordPosition(int position) { model_.SetPosition(position); }
  // As a click on channel `ch`'s chart button.
  void SelectChartChannel(int ch) { model_.SetChartChannel(ch); }

  // WindowView.
  void ShowChannelNames() override;
  void ShowValues(const std::array<QString, kChannelCount>& texts) override;
  void ClearValues() override;
  void ShowValueMarks(const std::array<ValueMark, kChannelCount>& marks) override;
  PanelRow RowText(int ch) const override;
  void ShowUptime(const QString& text) override;
  void ShowFileBeingDecoded(const QString& path) override;
  void ShowRecordTime(std::optional<RecordTime> time) override;
  void AskForAttention() override;
  void ShowRecordPosition(std::int64_t position, std::int64_t record_count) override;
  QWidget* DialogParent() override { return this; }

  // Charts channel `ch` over records 1 to RecordCount of the decoder.
  void ChartChannel(int ch);
  // The chart's time axis, second channel and time zone.
  ChartViewMenu& ChartView() const { return *chart_view_; }

  // Before the first showing: the size, place and maximised state the window was closed in, or
  // its designed size in the middle of the screen.
  void PlaceAtStart();

  // Decodes `paths` as one batch, as Open would have for them, once the window's events are
  // next processed: for logs given on the command line or dropped on the window.
  void OpenLogsSoon(const QStringList& paths);

  // The limits file loaded in the last session, if any (File > Load Limits… remembers it).
  void LoadRememberedLimits();

  // Starts as `request` asks: its limits (or the remembered ones), then a live session or its
  // logs. What cannot be done is left out, and told as a failure in the messages; the texts of
  // the refusals are returned, for the terminal.
  QStringList Start(const StartRequest& request);

  // Ctrl+G: asks for a record number and shows that record.
  void GoToRecord();

  // Shows the about box, or brings the open one to the front.
  void ShowAboutDialog();

  // The messages list, opened or brought to the front; one that opens by itself for a failure
  // leaves the keyboard where it is.
  void ShowMessages(bool take_focus = true);

  // The Frames view, opened or brought to the front, showing the frames `verdicts` holds.
  void ShowFrames(VerdictSet verdicts = kAllVerdicts);

  // A message for the user in an information box titled with the program title.
  void ShowInformation(std::string_view text);

 protected:
  // Ends the live session and the batch in progress after its current frame (no further file
  // of it is started); the window closes once the worker has finished.
  void closeEvent(QCloseEvent* event) override;
  // Files dropped anywhere on the window, the chart included, start a batch; a folder or
  // anything else is refused.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  // The record keys that the focused chart leaves to the window go to the scroll bar.
  void keyPressEvent(QKeyEvent* event) override;
  // A click on the status line opens the messages list, or on its count of rejected frames the
  // Frames view with those frames.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  static std::size_t Index(int ch) { return static_cast<std::size_t>(ch); }
  void BuildMenus();
  void BuildClientArea();
  // After the commands exist: the menu actions call them.
  void ConnectMenus();
  // The widgets that show the model follow it.
  void FollowModel();
  // Caption, highlight and button of the charted channel.
  void ShowChartChoice(int ch);
  // The File menu's recent batches, as the history holds them now.
  void FillRecentMenu();

  LogDecoder& decoder_;
  BatchModel model_;
  ChannelPanel panel_;
  QGroupBox* chart_group_ = nullptr;
  ChannelChart* chart_ = nullptr;
  FittedLineEdit* record_position_ = nullptr;
  FittedLineEdit* status_line_ = nullptr;
  // The details of the status shown, kept while the sharing's part changes.
  QString status_details_;
  RecordScrollBar* record_scroll_bar_ = nullptr;
  QFrame* menu_rule_ = nullptr;
  QMenu* file_menu_ = nullptr;
  QAction* open_action_ = nullptr;
  QAction* receive_action_ = nullptr;
  QAction* stop_receiving_action_ = nullptr;
  QAction* share_action_ = nullptr;
  QMenu* recent_menu_ = nullptr;
  QAction* load_limits_action_ = nullptr;
  QAction* clear_limits_action_ = nullptr;
  OpenHistory history_;
  QAction* exit_action_ = nullptr;
  QMenu* export_menu_ = nullptr;
  QAction* write_report_action_ = nullptr;
  QAction* write_mag_table_action_ = nullptr;
  QAction* write_analysis_table_action_ = nullptr;
  QMenu* view_menu_ = nullptr;
  QAction* messages_action_ = nullptr;
  QAction* frames_action_ = nullptr;
  QAction* about_action_ = nullptr;
  QAction* go_to_record_action_ = nullptr;
  QMenu* chart_menu_ = nullptr;
  QPointer<AboutDialog> about_dialog_;
  QPointer<MessagesDialog> messages_dialog_;
  ElidedLabel* record_time_line_ = nullptr;
  std::optional<RecordTime> record_time_;
  ChartViewMenu* chart_view_ = nullptr;
  ChartFeed* chart_feed_ = nullptr;
  WindowRoom* room_ = nullptr;
  std::unique_ptr<WindowCommands> commands_;
  // Closed, waiting for the worker.
  bool closing_ = false;
};

}  // namespace oribi2::ui
