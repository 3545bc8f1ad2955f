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

#include "program_info.h"
#include "run/log_decoder.h"
#include "ui/about_dialog.h"
#include "ui/channel_chart.h"
#include "ui/channel_panel.h"

class QAction;
class QFrame;
class QGroupBox;
class QMenu;
class QScrollBar;

namespace oribi2::ui {

class WindowCommands;

// "#7 / 120": the position and the number of records.
QString PositionText(std::int64_t position, std::int64_t record_count);

// A channel's row as the panel shows it.
struct ChannelRowText {
  QString name;
  QString value;
  QString unit;
};

// The main window: menus, the channel panel, the chart and the bottom line with the status,
// the record position and the scroll bar that moves through the records. Its controls are its
// own: the commands (Open, the record view, the "TLM File" menu) show what they have to show
// through the methods below, and its menu actions call them.
class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  // `decoder` holds the records the window shows and must outlive it.
  explicit MainWindow(LogDecoder& decoder, QWidget* parent = nullptr);
  ~MainWindow() override;

  LogDecoder& decoder() const { return decoder_; }
  char DecimalSeparator() const { return decoder_.DecimalSeparator(); }

  // Open, the record view and the "TLM File" menu.
  WindowCommands& Commands() const { return *commands_; }

  // Every channel's name and unit, from the channel table.
  void ShowChannelNames();
  // Every channel's value text, indexed by channel number.
  void ShowValues(const std::array<QString, kChannelCount>& texts);
  void ClearValues();
  // The uptime of the record on show, in the line below the counters.
  void ShowUptime(const QString& text);
  // The same line, while the log at `path` is being decoded.
  void ShowFileBeingDecoded(const QString& path);
  ChannelRowText RowText(int ch) const;

  // What a click on channel `ch`'s chart button does, from code: the button chosen, the chart's
  // group box named after the channel, its value box highlighted and the channel charted.
  void SelectChartChannel(int ch);
  // Charts channel `ch` over records 1 to RecordCount of the decoder.
  void ChartChannel(int ch);

  // The status line; `details`, when given, is its tooltip until its text changes.
  void ShowStatus(const QString& text);
  void ShowStatus(const QString& text, const QString& details);
  QString StatusText() const;

  // PositionText beside the scroll bar.
  void ShowRecordPosition(std::int64_t position, std::int64_t record_count);
  // The record the scroll bar stands at.
  int RecordPosition() const;
  // Moves the scroll bar as the user would: RecordPositionChanged follows.
  void SetRecordPosition(int position);
  // Enables the scroll bar over records `first` to `last`. A position outside them moves to
  // the nearest end without RecordPositionChanged.
  void SetRecordRange(int first, int last);

  // Decodes `paths` as one batch, as Open would have for them, once the window's events are
  // next processed: for logs given on the command line or dropped on the window.
  void OpenLogsSoon(const QStringList& paths);

  // The chart, for pictures of it.
  ChannelChart& Chart() const { return *chart_; }

  // Ctrl+G: asks for a record number and shows that record.
  void GoToRecord();

  // Shows the about box, or brings the open one to the front.
  void ShowAboutDialog();

  // A message for the user in an information box titled with the program title.
  void ShowInformation(std::string_view text);

 signals:
  // The scroll bar has come to rest on another record. While its thumb is dragged, that is
  // when it is released.
  void RecordPositionChanged();

 protected:
  void closeEvent(QCloseEvent* event) override;
  // Files dropped on the window start a batch; a folder or anything else is refused.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  // With the scroll bar focused: arrows step one record, Page Up and Page Down ten, with Ctrl
  // one in a hundred of the batch (at least 100), Home and End go to the first and last.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  static std::size_t Index(int ch) { return static_cast<std::size_t>(ch); }
  void BuildMenus();
  void BuildClientArea();
  // After the commands exist: the menu actions call them.
  void ConnectMenus();
  void OnChartChoiceClicked(int ch);
  bool MoveByKey(int key, Qt::KeyboardModifiers modifiers);
  void Exit();

  LogDecoder& decoder_;
  ChannelPanel panel_;
  QGroupBox* chart_group_ = nullptr;
  ChannelChart* chart_ = nullptr;
  FittedLineEdit* record_position_ = nullptr;
  FittedLineEdit* status_line_ = nullptr;
  QScrollBar* record_scroll_bar_ = nullptr;
  QFrame* menu_rule_ = nullptr;
  QMenu* file_menu_ = nullptr;
  QAction* open_action_ = nullptr;
  QAction* exit_action_ = nullptr;
  QMenu* export_menu_ = nullptr;
  QAction* write_report_action_ = nullptr;
  QAction* write_mag_table_action_ = nullptr;
  QAction* write_analysis_table_action_ = nullptr;
  QAction* about_action_ = nullptr;
  QAction* go_to_record_action_ = nullptr;
  QMenu* chart_menu_ = nullptr;
  QPointer<AboutDialog> about_dialog_;
  std::unique_ptr<WindowCommands> commands_;
};

}  // namespace oribi2::ui
