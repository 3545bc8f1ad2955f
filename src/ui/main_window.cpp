/*
 * Builds the fixed-size main window by hand: a menu bar, then a client area whose widgets are
 * placed at fixed TwipRect and Px positions, holding the channel panel, a chart inside Frame1, two
 * status boxes and the record scroll bar. Clicking a channel's option recolours the value boxes
 * and refills the chart from every decoded record. WindowCommands is created last, after the
 * channel labels are set. Exit and closing both end its open batch and then abandon the decoder's
 * run. The Info window is a single child, created on first use and raised on later requests.
 */
#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <algorithm>
#include <vector>

#include "ui/program_icon.h"
#include "ui/record_view.h"
#include "ui/ui_style.h"
#include "ui/window_commands.h"

namespace oribi2::ui {

namespace {

// Records whose position text the position box shows whole, and the room left between it and
// the status line.
constexpr std::int64_t kMostRecords = 10'000'000;
// In Px units, the same units as the geometry of the other widgets.
constexpr int kStatusToPositionGap = 345;

QString ProgramTitle() {
  return QString::fromLatin1(kProgramTitle.data(), static_cast<qsizetype>(kProgramTitle.size()));
}

// A status box that only shows text: no frame, no keyboard focus, text elided in the middle when
// it overflows, and a background in the button colour so it sits flush with the window.
FittedLineEdit* MakeStatusBox(QWidget* parent, const char* name, const QRect& geometry,
                              const QFont& font, const QColor& text_colour) {
  auto* box = new FittedLineEdit(FittedLineEdit::Overflow::kElideMiddle, font, parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setGeometry(geometry);
  box->setFrame(false);
  box->setFocusPolicy(Qt::NoFocus);
  QPalette palette = box->palette();
  palette.setColor(QPalette::Base, QApplication::palette().color(QPalette::Button));
  palette.setColor(QPalette::Text, text_colour);
  box->setPalette(palette);
  return box;
}

}  // namespace

Form1::Form1(LogDecoder& decoder, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      decoder_(decoder) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(ProgramTitle());
  setWindowIcon(ProgramIcon());
  setFont(UiFont(kRegularPoints));
  BuildMenus();
  BuildClientArea();
  // The window takes its layout's size and cannot be resized; the client area's fixed size decides
  // that size, so menus and client area must exist before this line.
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  // Loading: the labels, then the run listeners (busy pointer first, then the refresh).
  InitChannelLabels();
  commands_ = std::make_unique<WindowCommands>(*this);
}

Form1::~Form1() = default;

void Form1::BuildMenus() {
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MenuBar"));
  mnu_file_ = bar->addMenu(QStringLiteral("File"));
  mnu_file_->setObjectName(QStringLiteral("MnuFile"));
  menu_file_open_ = mnu_file_->addAction(QStringLiteral("Open"));
  menu_file_open_->setObjectName(QStringLiteral("MenuFileOpen"));
  menu_file_exit_ = mnu_file_->addAction(QStringLiteral("Exit"));
  menu_file_exit_->setObjectName(QStringLiteral("MenuFileExit"));
  mnu_settings_ = bar->addMenu(QStringLiteral("TLM File"));
  mnu_settings_->setObjectName(QStringLiteral("MnuSettings"));
  write_tlm_file_ = mnu_settings_->addAction(QStringLiteral("Write TLM File"));
  write_tlm_file_->setObjectName(QStringLiteral("WriteTLMFile"));
  mnu_write_mag_file_ = mnu_settings_->addAction(QStringLiteral("Write Mag File"));
  mnu_write_mag_file_->setObjectName(QStringLiteral("MnuWriteMagFile"));
  // A command on the bar itself, without a drop-down.
  mnu_info_ = bar->addAction(QStringLiteral("Info"));
  mnu_info_->setObjectName(QStringLiteral("MnuInfo"));

  connect(menu_file_exit_, &QAction::triggered, this, &Form1::Exit);
  connect(mnu_info_, &QAction::triggered, this, &Form1::ShowInfo);
}

void Form1::BuildClientArea() {
  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("ClientArea"));
  client->setFixedSize(Px(10920), Px(10200));
  setCentralWidget(client);
  const QFont regular = UiFont(kRegularPoints);

  // It runs past the right edge on purpose: the line spans the whole width.
  line1_ = new QFrame(client);
  line1_->setObjectName(QStringLiteral("Line1"));
  line1_->setFrameStyle(QFrame::HLine | QFrame::Plain);
  line1_->setLineWidth(1);
  line1_->setGeometry(0, Px(120), Px(13560), 1);
  UseStandardTextColours(line1_);

  panel_ = BuildChannelPanel(client, regular);
  // Each lambda captures its own ch by value, so each option reports its own channel.
  for (int ch = 0; ch < kChannelCount; ++ch) {
    connect(panel_.Option1[Index(ch)], &QRadioButton::clicked, this,
            [this, ch] { Option1_Click(ch); });
  }

  frame1_ = new QGroupBox(client);
  frame1_->setObjectName(QStringLiteral("Frame1"));
  frame1_->setGeometry(TwipRect(120, 4920, 10695, 4695));
  frame1_->setFont(UiFont(kFrame1CaptionPoints, true));
  chart_ = new ChannelChart(frame1_);
  chart_->setObjectName(QStringLiteral("MSChart1"));
  chart_->setGeometry(TwipRect(120, 240, 10455, 4335));
  chart_->setFont(regular);
  // The chart's numbers use the same decimal separator as the decoder.
  chart_->SetDecimalSeparator(decoder_.DecimalSeparator());

  text4_ = MakeStatusBox(client, "Text4", TwipRect(120, 9720, 7935, 285), regular, kCaptionGrey);
  text2_ = MakeStatusBox(client, "Text2", TwipRect(8400, 9720, 975, 285), regular,
                         QApplication::palette("QMenu").color(QPalette::WindowText));
  text2_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // The position grows to its left, as far as its longest text needs; the status line ends
  // before it and the scroll bar keeps its place.
  const QRect position = text2_->geometry();
  // The width is measured on the longest position text, ten million of ten million; if that needs
  // more than the designed width, the box grows.
  const int position_width =
      std::max(position.width(), text2_->WidthForWhole(PositionText(kMostRecords, kMostRecords)));
  // QRect::right() is x + width - 1, so the new left edge is right() + 1 - width and the right
  // edge stays where it was.
  text2_->setGeometry(position.right() + 1 - position_width, position.y(), position_width,
                      position.height());
  QRect status = text4_->geometry();
  // The status line's right edge ends kStatusToPositionGap short of the position box's left edge,
  // however far that box grew.
  status.setRight(text2_->x() - Px(kStatusToPositionGap) - 1);
  text4_->setGeometry(status);

  hscroll1_ = new QScrollBar(Qt::Horizontal, client);
  hscroll1_->setObjectName(QStringLiteral("HScroll1"));
  hscroll1_->setGeometry(TwipRect(9480, 9720, 1335, 375));
  // A range of 1 to 1 and a disabled bar until records exist.
  hscroll1_->setRange(1, 1);
  hscroll1_->setValue(1);
  hscroll1_->setSingleStep(1);
  hscroll1_->setPageStep(1);
  // The record changes when the thumb is released, not while it is dragged.
  hscroll1_->setTracking(false);
  hscroll1_->setEnabled(false);
}

// Frame 1 is the chart's frame; any other n is taken from the panel, where at() throws on an index
// outside its frames.
QGroupBox* Form1::Frame(int n) const {
  if (n == 1) return frame1_;
  return panel_.Frame.at(static_cast<std::size_t>(n));
}

void Form1::InitChannelLabels() { ui::InitChannelLabels(panel_); }

// Order: the chart frame takes the channel's label as its title, the chosen channel's value box
// turns yellow and the others white, then the chart is refilled.
void Form1::Option1_Click(int ch) {
  frame1_->setTitle(Label1(ch)->text());
  for (int i = 0; i < kChannelCount; ++i) {
    QLineEdit* box = Text1(i);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, i == ch ? kHighlightYellow : kValueWhite);
    box->setPalette(palette);
  }
  FillChart(ch);
}

// setChecked does not emit clicked, so Option1_Click is called here to get the same effect as a
// click.
void Form1::SelectChartChannel(int ch) {
  Option1(ch)->setChecked(true);
  Option1_Click(ch);
}

// Records are numbered from 1 and stored from index 0, so record i goes to values[i - 1]; with no
// records the chart gets an empty list.
void Form1::FillChart(int ch) {
  const std::int64_t count = decoder_.RecordCount();
  std::vector<double> values(static_cast<std::size_t>(count));
  for (std::int64_t i = 1; i <= count; ++i) {
    values[static_cast<std::size_t>(i - 1)] = decoder_.Records(i).values[Index(ch)];
  }
  chart_->SetRows(std::move(values));
}

// A second request brings back the same window rather than making another.
void Form1::ShowInfo() {
  if (info_) {
    info_->show();
    info_->raise();
    info_->activateWindow();
    return;
  }
  // A child of the window, so that it goes when the window goes.
  info_ = new Info(this);
  // The window may have no screen; the Info window then stays where it was created.
  if (const QScreen* screen = this->screen()) {
    QRect centred = info_->frameGeometry();
    centred.moveCenter(screen->availableGeometry().center());
    info_->move(centred.topLeft());
  }
  info_->show();
}

// The text is read as Latin-1; exec blocks until the box is closed.
void Form1::ShowInformation(std::string_view text) {
  QMessageBox box(QMessageBox::Information, ProgramTitle(),
                  QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())),
                  QMessageBox::Ok, this);
  box.exec();
}

// Quits the event loop with code 0 without closing the window through closeEvent, so the steps
// closeEvent takes are repeated here.
void Form1::Exit() {
  // No question, nothing saved; a run in progress stops after its current frame and no further
  // file of the batch is started.
  commands_->Open().EndBatch();
  decoder_.AbandonRun();
  if (info_) info_->close();
  QCoreApplication::exit(0);
}

// The same steps as Exit; the base class then accepts the close.
void Form1::closeEvent(QCloseEvent* event) {
  commands_->Open().EndBatch();
  decoder_.AbandonRun();
  if (info_) info_->close();
  QMainWindow::closeEvent(event);
}

}  // namespace oribi2::ui
