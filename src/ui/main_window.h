#pragma once

#include <QMainWindow>
#include <QPointer>
#include <memory>
#include <string_view>

#include "decoding/decoder.h"
#include "decoding/message_sink.h"
#include "ui/about_dialog.h"
#include "ui/channel_chart.h"
#include "ui/channel_panel.h"

class QAction;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;
class QScrollBar;

namespace oribi2::ui {

class WindowCommands;

// The main window: menus, the channel panel, the chart group and the bottom line. Commands
// that other parts of the window add (Open, the TLM and magnetometer files, the record view)
// reach its controls through the accessors and connect to the menu actions themselves.
class MainWindow : public QMainWindow, public MessageSink {
  Q_OBJECT

 public:
  // `decoder` holds the records the window shows and must outlive it.
  explicit MainWindow(Decoder& decoder, QWidget* parent = nullptr);
  ~MainWindow() override;

  Decoder& decoder() const { return decoder_; }
  char DecimalSeparator() const { return separator_; }

  QGroupBox* ChartGroup() const { return chart_group_; }
  QGroupBox* ChannelGroup(Group group) const { return panel_.GroupBox(group); }
  QRadioButton* ChartChoice(int ch) const { return panel_.chart_choices[Index(ch)]; }
  QLabel* ChannelName(int ch) const { return panel_.channel_names[Index(ch)]; }
  FittedLineEdit* ValueBox(int ch) const { return panel_.value_boxes[Index(ch)]; }
  QLabel* UnitLabel(int ch) const { return panel_.unit_labels[Index(ch)]; }
  ElidedLabel* UptimeLine() const { return panel_.uptime_line; }
  FittedLineEdit* RecordPosition() const { return record_position_; }
  FittedLineEdit* StatusLine() const { return status_line_; }
  QScrollBar* RecordScrollBar() const { return record_scroll_bar_; }
  QFrame* MenuRule() const { return menu_rule_; }
  ChannelChart* Chart() const { return chart_; }
  QWidget* ClientArea() const { return centralWidget(); }

  QMenu* FileMenu() const { return file_menu_; }
  QAction* OpenAction() const { return open_action_; }
  QAction* ExitAction() const { return exit_action_; }
  QMenu* ExportMenu() const { return export_menu_; }
  QAction* WriteReportAction() const { return write_report_action_; }
  QAction* WriteMagTableAction() const { return write_mag_table_action_; }
  QAction* AboutAction() const { return about_action_; }

  // Open, the record view and the "TLM File" menu.
  WindowCommands& Commands() const { return *commands_; }

  // The about box while it is open, else null.
  AboutDialog* AboutDialogShown() const { return about_dialog_; }

  void ShowChannelNames();
  // Names the chart after channel `ch`, highlights its value box and charts it.
  void OnChartChoiceClicked(int ch);
  // A click on ChartChoice(ch), from code: the button chosen, then OnChartChoiceClicked.
  void SelectChartChannel(int ch);
  // Charts channel `ch` over records 1 to RecordCount of the decoder.
  void ChartChannel(int ch);

  // Shows the about box, or brings the open one to the front.
  void ShowAboutDialog();

  void ShowInformation(std::string_view text) override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  static std::size_t Index(int ch) { return static_cast<std::size_t>(ch); }
  void BuildMenus();
  void BuildClientArea();
  void Exit();

  Decoder& decoder_;
  char separator_;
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
  QAction* about_action_ = nullptr;
  QPointer<AboutDialog> about_dialog_;
  std::unique_ptr<WindowCommands> commands_;
};

}  // namespace oribi2::ui
