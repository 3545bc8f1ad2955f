#pragma once

#include <QMainWindow>
#include <QPointer>
#include <memory>
#include <string_view>

#include "program_info.h"
#include "run/log_decoder.h"
#include "ui/about_box.h"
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
class Form1 : public QMainWindow {
  Q_OBJECT

 public:
  // `decoder` holds the records the window shows and must outlive it.
  explicit Form1(LogDecoder& decoder, QWidget* parent = nullptr);
  ~Form1() override;

  LogDecoder& decoder() const { return decoder_; }
  char DecimalSeparator() const { return decoder_.DecimalSeparator(); }

  // Controls, by their layout names. Frame(1) holds the chart, Frame(2) to Frame(8) channels.
  QGroupBox* Frame(int n) const;
  QRadioButton* Option1(int ch) const { return panel_.Option1[Index(ch)]; }
  QLabel* Label1(int ch) const { return panel_.Label1[Index(ch)]; }
  FittedLineEdit* Text1(int ch) const { return panel_.Text1[Index(ch)]; }
  QLabel* Label2(int ch) const { return panel_.Label2[Index(ch)]; }
  const ChannelPanel& Panel() const { return panel_; }
  ElidedLabel* Label3() const { return panel_.Label3; }
  FittedLineEdit* Text2() const { return text2_; }
  FittedLineEdit* Text4() const { return text4_; }
  QScrollBar* HScroll1() const { return hscroll1_; }
  QFrame* Line1() const { return line1_; }
  ChannelChart* MSChart1() const { return chart_; }
  QWidget* ClientArea() const { return centralWidget(); }

  QMenu* MnuFile() const { return mnu_file_; }
  QAction* MenuFileOpen() const { return menu_file_open_; }
  QAction* MenuFileExit() const { return menu_file_exit_; }
  QMenu* MnuSettings() const { return mnu_settings_; }
  QAction* WriteTLMFile() const { return write_tlm_file_; }
  QAction* MnuWriteMagFile() const { return mnu_write_mag_file_; }
  QAction* MnuInfo() const { return mnu_info_; }

  // Open, the record view and the "TLM File" menu.
  WindowCommands& Commands() const { return *commands_; }

  // The about box while it is open, else null.
  Info* AboutBox() const { return info_; }

  void InitChannelLabels();
  // Names the chart after channel `ch`, highlights its value box and charts it.
  void Option1_Click(int ch);
  // What a click on Option1(ch) does, from code: the button chosen, then Option1_Click.
  void SelectChartChannel(int ch);
  // Charts channel `ch` over records 1 to RecordCount of the decoder.
  void FillChart(int ch);

  // Shows the about box, or brings the open one to the front.
  void ShowInfo();

  // A message for the user in an information box titled with the program title.
  void ShowInformation(std::string_view text);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  static std::size_t Index(int ch) { return static_cast<std::size_t>(ch); }
  void BuildMenus();
  void BuildClientArea();
  void Exit();

  LogDecoder& decoder_;
  ChannelPanel panel_;
  QGroupBox* frame1_ = nullptr;
  ChannelChart* chart_ = nullptr;
  FittedLineEdit* text2_ = nullptr;
  FittedLineEdit* text4_ = nullptr;
  QScrollBar* hscroll1_ = nullptr;
  QFrame* line1_ = nullptr;
  QMenu* mnu_file_ = nullptr;
  QAction* menu_file_open_ = nullptr;
  QAction* menu_file_exit_ = nullptr;
  QMenu* mnu_settings_ = nullptr;
  QAction* write_tlm_file_ = nullptr;
  QAction* mnu_write_mag_file_ = nullptr;
  QAction* mnu_info_ = nullptr;
  QPointer<Info> info_;
  std::unique_ptr<WindowCommands> commands_;
};

}  // namespace oribi2::ui
