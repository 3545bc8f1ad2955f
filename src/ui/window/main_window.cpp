// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/window/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ui/chart/chart_feed.h"
#include "ui/chart/chart_view_menu.h"
#include "decoding/channel_values.h"
#include "ui/window/program_icon.h"
#include "ui/common/qt_paths.h"
#include "ui/panel/record_navigation.h"
#include "ui/panel/value_mark.h"
#include "ui/common/ui_style.h"
#include "ui/window/window_commands.h"
#include "ui/common/window_layout.h"
#include "ui/window/window_room.h"
#include "ui/live/live_dialog.h"
#include "live/live_source.h"

namespace oribi2::ui {

namespace {

// The QSettings key for the bytes from saveGeometry(). closeEvent writes them and PlaceAtStart
// reads them back.
const QString kGeometryKey = QStringLiteral("window/geometry");

// Records whose position text the position box shows whole.
constexpr std::int64_t kMostRecords = 10'000'000;

// kProgramTitle is read as Latin-1 with its explicit length, so the title needs no terminating
// null.
QString ProgramTitle() {
  return QString::fromLatin1(kProgramTitle.data(), static_cast<qsizetype>(kProgramTitle.size()));
}

// Makes a bottom-line box that cannot be focused and has no frame. Its Base takes the button
// colour, so it lies flat on the window. `overflow` chooses how text too long for the box is
// fitted.
FittedLineEdit* MakeStatusBox(QWidget* parent, const char* name, FittedLineEdit::Overflow overflow,
                              const QRect& geometry, const QFont& font,
                              const QColor& text_colour) {
  auto* box = new FittedLineEdit(overflow, font, parent);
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

// Pixels a line edit keeps free before its text.
constexpr int kStatusTextInset = 2;

// Whether `x` lies on the "N frames rejected" of the status line's text as drawn.
bool OnRejectedCount(const FittedLineEdit& line, int x) {
  // Static, so the pattern is compiled once and shared by every call.
  static const QRegularExpression kCount(QStringLiteral("\\d+ frames rejected"));
  // The match is made on the text as drawn rather than on text(), because the box may show its
  // text shortened, and the count must be measured where it actually appears.
  const QString shown = line.DisplayedText();
  const QRegularExpressionMatch match = kCount.match(shown);
  if (!match.hasMatch()) return false;
  const QFontMetrics metrics(line.font());
  // The count's left edge is the contents' left, plus the text margin, plus the inset, plus the
  // width of the drawn text before the match. Example: with 0 + 0 + 2 and a 40 px prefix, the
  // count starts at x = 42.
  const int start = line.contentsRect().left() + line.textMargins().left() +
                    kStatusTextInset + metrics.horizontalAdvance(shown.left(match.capturedStart()));
  // A half-open span: a click exactly at start + width is already past the count.
  return x >= start && x < start + metrics.horizontalAdvance(match.captured());
}

}  // namespace

// No range check: PositionText(7, 120) gives "#7 / 120" whatever the numbers are.
QString PositionText(std::int64_t position, std::int64_t record_count) {
  return QStringLiteral("#%1 / %2").arg(position).arg(record_count);
}

MainWindow::MainWindow(LogDecoder& decoder, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      decoder_(decoder),
      model_(decoder) {
  setObjectName(QStringLiteral("MainWindow"));
  setWindowTitle(ProgramTitle());
  setWindowIcon(ProgramIcon());
  setFont(UiFont(kRegularPoints));
  // Menus and widgets come first. The commands built below need chart_, which BuildClientArea
  // creates.
  BuildMenus();
  BuildClientArea();
  // Never smaller than designed; larger gives the chart the room.
  resize(sizeHint());

  // Only the window takes drops. The chart declines them in BuildClientArea, so they reach
  // dropEvent.
  setAcceptDrops(true);
  ShowChannelNames();
  commands_ = std::make_unique<WindowCommands>(model_, *this, decoder_, *chart_);
  // Must follow the creation of commands_: ConnectMenus dereferences it at once to connect the
  // live receiver's signal.
  ConnectMenus();
  // Last, so that the scroll bar, status line and chart buttons all exist before the model's
  // signals reach them.
  FollowModel();
}

MainWindow::~MainWindow() = default;

// Only creates the actions; ConnectMenus wires them once the commands exist.
void MainWindow::BuildMenus() {
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MenuBar"));
  file_menu_ = bar->addMenu(QStringLiteral("&File"));
  file_menu_->setObjectName(QStringLiteral("FileMenu"));
  open_action_ = file_menu_->addAction(QStringLiteral("&Open"));
  open_action_->setObjectName(QStringLiteral("OpenAction"));
  open_action_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  receive_action_ = file_menu_->addAction(QStringLiteral("&Receive Live\u2026"));
  receive_action_->setObjectName(QStringLiteral("ReceiveLiveAction"));
  receive_action_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
  stop_receiving_action_ = file_menu_->addAction(QStringLiteral("&Stop Receiving"));
  stop_receiving_action_->setObjectName(QStringLiteral("StopReceivingAction"));
  // Starts disabled. ReceivingChanged later enables it and Receive Live in turn, never both.
  stop_receiving_action_->setEnabled(false);
  share_action_ = file_menu_->addAction(QStringLiteral("Share &Frames\u2026"));
  share_action_->setObjectName(QStringLiteral("ShareFramesAction"));
  recent_menu_ = file_menu_->addMenu(QStringLiteral("Recent &Batches"));
  recent_menu_->setObjectName(QStringLiteral("RecentMenu"));
  // The recent list is rebuilt from history_ each time its menu opens, so it is never out of date.
  connect(recent_menu_, &QMenu::aboutToShow, this, &MainWindow::FillRecentMenu);
  file_menu_->addSeparator();
  load_limits_action_ = file_menu_->addAction(QStringLiteral("Load &Limits\u2026"));
  load_limits_action_->setObjectName(QStringLiteral("LoadLimitsAction"));
  clear_limits_action_ = file_menu_->addAction(QStringLiteral("&Clear Limits"));
  clear_limits_action_->setObjectName(QStringLiteral("ClearLimitsAction"));
  file_menu_->addSeparator();
  exit_action_ = file_menu_->addAction(QStringLiteral("E&xit"));
  exit_action_->setObjectName(QStringLiteral("ExitAction"));
  exit_action_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  export_menu_ = bar->addMenu(QStringLiteral("&TLM File"));
  export_menu_->setObjectName(QStringLiteral("ExportMenu"));
  write_report_action_ = export_menu_->addAction(QStringLiteral("Write &TLM File"));
  write_report_action_->setObjectName(QStringLiteral("WriteReportAction"));
  write_mag_table_action_ = export_menu_->addAction(QStringLiteral("Write &Mag File"));
  write_mag_table_action_->setObjectName(QStringLiteral("WriteMagTableAction"));
  write_analysis_table_action_ =
      export_menu_->addAction(QStringLiteral("Write &Analysis Table\u2026"));
  write_analysis_table_action_->setObjectName(QStringLiteral("WriteAnalysisTableAction"));
  view_menu_ = bar->addMenu(QStringLiteral("&View"));
  view_menu_->setObjectName(QStringLiteral("ViewMenu"));
  messages_action_ = view_menu_->addAction(QStringLiteral("&Messages\u2026"));
  messages_action_->setObjectName(QStringLiteral("MessagesAction"));
  messages_action_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
  frames_action_ = view_menu_->addAction(QStringLiteral("&Frames\u2026"));
  frames_action_->setObjectName(QStringLiteral("FramesAction"));
  // A command on the bar itself, without a drop-down.
  about_action_ = bar->addAction(QStringLiteral("&Info"));
  about_action_->setObjectName(QStringLiteral("AboutAction"));
  // A key of the window, in no menu.
  go_to_record_action_ = new QAction(QStringLiteral("Go to record"), this);
  go_to_record_action_->setObjectName(QStringLiteral("GoToRecordAction"));
  go_to_record_action_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
  // An action that is in no menu fires its shortcut only once it is added to a widget, here the
  // window.
  addAction(go_to_record_action_);
}

void MainWindow::ConnectMenus() {
  // Exit goes through close(), so closeEvent's wait for the worker applies to it as well.
  connect(exit_action_, &QAction::triggered, this, &QWidget::close);
  connect(about_action_, &QAction::triggered, this, &MainWindow::ShowAboutDialog);
  // A lambda rather than a direct connection: triggered(bool) would pass its unchecked state as
  // take_focus = false.
  connect(messages_action_, &QAction::triggered, this, [this] { ShowMessages(); });
  connect(frames_action_, &QAction::triggered, this, [this] { ShowFrames(); });
  connect(go_to_record_action_, &QAction::triggered, this, &MainWindow::GoToRecord);

  // The chart's own menu, on a right click.
  chart_menu_ = new QMenu(chart_);
  chart_menu_->setObjectName(QStringLiteral("ChartMenu"));
  // Caption, object name and command of each chart-menu item, wired in one loop.
  const struct {
    const char* name;
    QString caption;
    std::function<void()> command;
  } chart_items[] = {
      {"SaveChartPngAction", QStringLiteral("Save Chart as &PNG\u2026"),
       [this] { commands_->Chart().SaveChart(ChartCommands::Format::kPng); }},
      {"SaveChartSvgAction", QStringLiteral("Save Chart as S&VG\u2026"),
       [this] { commands_->Chart().SaveChart(ChartCommands::Format::kSvg); }},
      {"CopyChartAction", QStringLiteral("&Copy Chart"), [this] { commands_->Chart().CopyChart(); }},
  };
  for (const auto& item : chart_items) {
    QAction* action = chart_menu_->addAction(item.caption);
    action->setObjectName(QString::fromLatin1(item.name));
    // `this` is the context, so the commands stop being called once the window is destroyed.
    connect(action, &QAction::triggered, this, item.command);
  }
  // When the chart's time display changes, the record time line is drawn again from the stored
  // record_time_, in the new display.
  chart_view_ = new ChartViewMenu(*chart_menu_, *chart_, model_,
                                  [this](const TimeDisplay&) { ShowRecordTime(record_time_); });
  // Created after chart_view_, which it is given.
  chart_feed_ = new ChartFeed(model_, *chart_, *chart_view_);
  for (int ch = 0; ch < kChannelCount; ++ch) {
    chart_view_->WatchChartChoice(panel_.chart_choices[Index(ch)], ch);
  }
  // Right clicks raise customContextMenuRequested, with `pos` in chart coordinates, which is
  // mapped to global before the popup.
  chart_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(chart_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { chart_menu_->popup(chart_->mapToGlobal(pos)); });
  connect(open_action_, &QAction::triggered, this, [this] { commands_->Open().OpenLogs(); });
  connect(receive_action_, &QAction::triggered, this, [this] { commands_->Live().ReceiveLive(); });
  connect(stop_receiving_action_, &QAction::triggered, this, [this] { commands_->Live().Stop(); });
  connect(share_action_, &QAction::triggered, this,
          [this] { commands_->Sharing().ShareFrames(); });
  // Receive Live and Stop Receiving are kept opposite: one is enabled while the other is not.
  connect(&commands_->Live(), &LiveReceiver::ReceivingChanged, this, [this](bool receiving) {
    receive_action_->setEnabled(!receiving);
    stop_receiving_action_->setEnabled(receiving);
  });
  connect(load_limits_action_, &QAction::triggered, this,
          [this] { commands_->Limits().LoadLimits(); });
  connect(clear_limits_action_, &QAction::triggered, this,
          [this] { commands_->Limits().ClearLimits(); });
  // Clear Limits is not tracked continuously. Its state is refreshed from the model each time the
  // File menu opens.
  connect(file_menu_, &QMenu::aboutToShow, this,
          [this] { clear_limits_action_->setEnabled(model_.ActiveLimits() != nullptr); });
  connect(write_report_action_, &QAction::triggered, this,
          [this] { commands_->Files().WriteReportFile(); });
  connect(write_mag_table_action_, &QAction::triggered, this,
          [this] { commands_->Files().WriteMagTableFile(); });
  connect(write_analysis_table_action_, &QAction::triggered, this,
          [this] { commands_->Files().WriteAnalysisTableFile(); });
}

// Places every widget at its designed spot, converted from twips by Px. WindowRoom then shares out
// any extra size.
void MainWindow::BuildClientArea() {
  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("ClientArea"));
  client->resize(Px(kClientAreaTwips));
  // The designed size is also the minimum, so the window never shrinks below its layout.
  client->setMinimumSize(Px(kClientAreaTwips));
  setCentralWidget(client);
  const QFont regular = UiFont(kRegularPoints);

  menu_rule_ = new QFrame(client);
  menu_rule_->setObjectName(QStringLiteral("MenuRule"));
  menu_rule_->setFrameStyle(QFrame::HLine | QFrame::Plain);
  menu_rule_->setLineWidth(1);
  menu_rule_->setGeometry(0, Px(kMenuRuleTopTwips), Px(kMenuRuleWidthTwips), 1);
  UseStandardTextColours(menu_rule_);

  panel_ = BuildChannelPanel(client, regular);
  // `ch` is captured by value, so each button sets its own channel.
  for (int ch = 0; ch < kChannelCount; ++ch) {
    connect(panel_.chart_choices[Index(ch)], &QRadioButton::clicked, this,
            [this, ch] { model_.SetChartChannel(ch); });
  }

  chart_group_ = new QGroupBox(client);
  chart_group_->setObjectName(QStringLiteral("ChartGroup"));
  chart_group_->setGeometry(Px(kChartGroupTwips));
  chart_group_->setFont(UiFont(kChartCaptionPoints, true));
  chart_ = new ChannelChart(chart_group_);
  chart_->setObjectName(QStringLiteral("Chart"));
  chart_->setGeometry(Px(kChartTwips));
  chart_->setFont(regular);
  chart_->SetDecimalSeparator(decoder_.DecimalSeparator());
  // Dropped files go on to the window.
  chart_->setAcceptDrops(false);
  // The viewport receives mouse and drop events itself, so it must decline drops too, or they
  // would stop at the chart.
  chart_->viewport()->setAcceptDrops(false);
  // A click on the chart moves the scroll bar there, as if the user had moved it.
  connect(chart_, &ChannelChart::RecordClicked, this,
          [this](std::int64_t record) { model_.SetPosition(static_cast<int>(record)); });

  status_line_ = MakeStatusBox(client, "StatusLine", FittedLineEdit::Overflow::kKeepReason,
                               Px(kStatusLineTwips), regular, kCaptionGrey);
  // Clicks on the status line reach eventFilter, which opens the messages or the Frames view.
  status_line_->installEventFilter(this);
  record_position_ = MakeStatusBox(client, "RecordPosition", FittedLineEdit::Overflow::kElideMiddle,
                                   Px(kRecordPositionTwips), regular,
                                   QApplication::palette("QMenu").color(QPalette::WindowText));
  record_position_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // The position grows to its left, as far as its longest text needs; the status line ends
  // before it and the scroll bar keeps its place.
  const QRect position = record_position_->geometry();
  // Wide enough for the longest expected text, "#10000000 / 10000000", or the designed width if
  // that is larger.
  const int position_width = std::max(
      position.width(), record_position_->WidthForWhole(PositionText(kMostRecords, kMostRecords)));
  // The right edge stays put. Example: right 599, width 150 gives x = 450, and the right edge is
  // still 599.
  record_position_->setGeometry(position.right() + 1 - position_width, position.y(), position_width,
                                position.height());
  QRect status = status_line_->geometry();
  // The status line ends a gap before the position. The - 1 is needed because QRect's right() is
  // inclusive.
  status.setRight(record_position_->x() - Px(kStatusToPositionGapTwips) - 1);
  status_line_->setGeometry(status);

  record_scroll_bar_ = new RecordScrollBar(client);
  record_scroll_bar_->setObjectName(QStringLiteral("RecordScrollBar"));
  record_scroll_bar_->setGeometry(Px(kRecordScrollBarTwips));
  // A 1 to 1 range, disabled, until the model's first RangeChanged sets the real range and enables
  // it.
  record_scroll_bar_->setRange(1, 1);
  record_scroll_bar_->setValue(1);
  record_scroll_bar_->setSingleStep(1);
  record_scroll_bar_->setPageStep(1);
  // The record changes when the thumb is released, not while it is dragged.
  record_scroll_bar_->setTracking(false);
  record_scroll_bar_->setEnabled(false);
  // Can take the keyboard, so the record keys work on the bar itself.
  record_scroll_bar_->setFocusPolicy(Qt::StrongFocus);
  // The record changes when the thumb comes to rest.
  connect(record_scroll_bar_, &QScrollBar::valueChanged, this,
          [this](int position) { model_.SetPosition(position); });

  // Lives inside the panel's status group rather than on the client area.
  record_time_line_ = new ElidedLabel(panel_.GroupBox(Group::kStatus));
  record_time_line_->setObjectName(QStringLiteral("RecordTimeLine"));
  record_time_line_->setGeometry(Px(kRecordTimeLineTwips));
  record_time_line_->setFont(regular);
  UseStandardTextColours(record_time_line_);

  room_ = new WindowRoom(client);
  room_->Grows(chart_group_);
  room_->Grows(chart_);
  room_->SpansWidth(menu_rule_);
  // The bottom line spans a larger window: the status text takes most of the width gained, the
  // scroll bar the rest, with the position between them.
  constexpr double kStatusShare = 0.6;
  room_->FollowsBottom(status_line_, 0, kStatusShare);
  room_->FollowsBottom(record_position_, kStatusShare, 0);
  room_->FollowsBottom(record_scroll_bar_, kStatusShare, 1 - kStatusShare);
}

void MainWindow::PlaceAtStart() {
  // Fits the window to its size hint first, so that frameGeometry() is the real size before
  // centring.
  adjustSize();
  if (const QScreen* screen = this->screen()) {
    QRect centred = frameGeometry();
    centred.moveCenter(screen->availableGeometry().center());
    move(centred.topLeft());
  }
  // Where the window was closed, when that place is on a screen still there; restoreGeometry()
  // keeps it on one.
  restoreGeometry(QSettings().value(kGeometryKey).toByteArray());
}

void MainWindow::ShowRecordTime(std::optional<RecordTime> time) {
  // Kept so that a change of time display can draw the same time again.
  record_time_ = time;
  if (!time) {
    record_time_line_->ShowText(QString());
    return;
  }
  // Before ConnectMenus creates chart_view_, the time is formatted with the remembered time
  // display instead.
  record_time_line_->ShowText(chart_view_ != nullptr
                                  ? chart_view_->Times().RecordText(*time)
                                  : TimeDisplay(TimeDisplay::Remembered()).RecordText(*time));
  record_time_line_->setToolTip(
      time->FromStamp() ? QStringLiteral("When the ground station received the beacon")
                        : QStringLiteral("The log has no reception time for this beacon: "
                                         "this is when it was decoded"));
}

void MainWindow::ShowChannelNames() { ui::ShowChannelNames(panel_); }

void MainWindow::ShowValues(const std::array<QString, kChannelCount>& texts) {
  // Text i goes to value box i, channel by channel.
  for (std::size_t i = 0; i < texts.size(); ++i) panel_.value_boxes[i]->setText(texts[i]);
}

void MainWindow::ClearValues() {
  for (FittedLineEdit* box : panel_.value_boxes) box->setText(QString());
  // Marks are cleared too, by passing default-constructed marks for every channel.
  ShowValueMarks({});
}

void MainWindow::ShowValueMarks(const std::array<ValueMark, kChannelCount>& marks) {
  for (std::size_t i = 0; i < marks.size(); ++i) ShowValueMark(panel_.value_boxes[i], marks[i]);
}

void MainWindow::ShowUptime(const QString& text) { panel_.uptime_line->ShowText(text); }

void MainWindow::ShowFileBeingDecoded(const QString& path) {
  panel_.uptime_line->ShowText(QStringLiteral("File: ") + ShownName(path));
}

PanelRow MainWindow::RowText(int ch) const {
  // Report files are plain 8-bit text; the panel's texts are ASCII.
  const auto text = [](const QString& shown) { return shown.toLocal8Bit().toStdString(); };
  return {text(panel_.channel_names[Index(ch)]->text()),
          text(panel_.value_boxes[Index(ch)]->text()), text(panel_.unit_labels[Index(ch)]->text())};
}

void MainWindow::FollowModel() {
  connect(&model_, &BatchModel::PositionChanged, this, [this](int position) {
    // Without the blocker, setValue would emit valueChanged and call model_.SetPosition again.
    const QSignalBlocker quiet(record_scroll_bar_);
    record_scroll_bar_->setValue(position);
  });
  connect(&model_, &BatchModel::RangeChanged, this, [this](int first, int last) {
    // Once enabled by the first range, the bar is never disabled again here.
    record_scroll_bar_->setEnabled(true);
    const QSignalBlocker quiet(record_scroll_bar_);
    record_scroll_bar_->setRange(first, last);
    // The value is set after the range, because setRange() clamps the old value into the new
    // range.
    record_scroll_bar_->setValue(model_.Position());
  });
  connect(&model_, &BatchModel::ChartChannelChanged, this, &MainWindow::ShowChartChoice);
  // The status, then how sharing stands while frames are shared.
  const auto show_status_line = [this] {
    const QString& status = model_.StatusText();
    const QString& sharing = model_.SharingText();
    // Both set: "A | B". If either is empty, the other is shown alone.
    status_line_->setText(sharing.isEmpty()  ? status
                          : status.isEmpty() ? sharing
                                             : status + QStringLiteral(" | ") + sharing);
    // A new text has no details of its own already.
    if (!status_details_.isEmpty()) status_line_->SetDetails(status_details_);
  };
  connect(&model_, &BatchModel::StatusChanged, this,
          [this, show_status_line](const QString&, const QString& details) {
            // Stored, so that a later SharingChanged, which replaces the text, can put the details
            // back.
            status_details_ = details;
            show_status_line();
          });
  connect(&model_, &BatchModel::SharingChanged, this, show_status_line);
  // A failure is read whole at once, whatever the status line can show of it.
  connect(&model_, &BatchModel::MessageAdded, this, [this](const Message& message) {
    // Failures open the messages list without taking the keyboard. Other kinds open nothing.
    if (message.kind == MessageKind::kFailure) ShowMessages(/*take_focus=*/false);
  });
  connect(&model_, &BatchModel::LimitsSummaryChanged, this,
          [this](const QString& summary) { status_line_->SetStandingDetails(summary); });
}

void MainWindow::ShowChartChoice(int ch) {
  // Checks the button even when the change came from the model, as with SelectChartChannel.
  panel_.chart_choices[Index(ch)]->setChecked(true);
  chart_group_->setTitle(panel_.channel_names[Index(ch)]->text());
  for (int i = 0; i < kChannelCount; ++i) {
    FittedLineEdit* box = panel_.value_boxes[Index(i)];
    QPalette palette = box->palette();
    // Only the charted channel's value box is yellow; all the others are reset to white.
    palette.setColor(QPalette::Base, i == ch ? kHighlightYellow : kValueWhite);
    box->setPalette(palette);
  }
}

void MainWindow::ChartChannel(int ch) { chart_feed_->ChartChannel(ch); }

void MainWindow::AskForAttention() { QApplication::alert(this); }

void MainWindow::ShowRecordPosition(std::int64_t position, std::int64_t record_count) {
  record_position_->setText(PositionText(position, record_count));
  chart_->SetMarker(position);
}


void MainWindow::keyPressEvent(QKeyEvent* event) {
  // Applies only while the chart has focus. A key that StepByKey does not take goes on to
  // QMainWindow.
  if (focusWidget() == chart_ && record_scroll_bar_->StepByKey(event->key(), event->modifiers())) {
    event->accept();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

void MainWindow::FillRecentMenu() {
  // Rebuilt on each showing: the old actions and their connections go, and the history is read
  // anew.
  recent_menu_->clear();
  const QList<QStringList> batches = history_.Batches();
  if (batches.isEmpty()) {
    recent_menu_->addAction(QStringLiteral("(none)"))->setEnabled(false);
    return;
  }
  for (qsizetype i = 0; i < batches.size(); ++i) {
    QString caption = BatchCaption(batches[i]);
    // A literal '&' in a caption is doubled, so it is shown rather than taken as an access-key
    // mark.
    caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
    // Access keys 1 to 9 for the first batches.
    if (i < 9) caption = QStringLiteral("&%1 ").arg(i + 1) + caption;
    QAction* action = recent_menu_->addAction(caption);
    action->setObjectName(QStringLiteral("RecentBatch(%1)").arg(i));
    QStringList shown;
    for (const QString& log : batches[i]) shown.append(ShownName(QDir::toNativeSeparators(log)));
    action->setToolTip(shown.join(QLatin1Char('\n')));
    // Each action keeps its own copy of the batch's logs.
    connect(action, &QAction::triggered, this, [this, logs = batches[i]] { OpenLogsSoon(logs); });
  }
  recent_menu_->setToolTipsVisible(true);
}

void MainWindow::OpenLogsSoon(const QStringList& paths) {
  // After the caller's event (a drop, the window's first showing) has been handled.
  QTimer::singleShot(0, this, [this, paths] { commands_->Open().OpenPaths(paths); });
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  // Only URLs are checked here; whether each one is a local file is checked on drop.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  QStringList paths;
  for (const QUrl& url : event->mimeData()->urls()) {
    const QString path = url.toLocalFile();
    // One URL that is not a local file refuses the whole drop, and nothing of it is opened.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
      const QString name = path.isEmpty() ? url.toDisplayString() : QDir::toNativeSeparators(path);
      ShowStatus(ShownName(name) + QStringLiteral(": not opened: not a file"));
      event->ignore();
      return;
    }
    paths.append(path);
  }
  // A drop that carries no URLs does nothing.
  if (paths.isEmpty()) return;
  event->acceptProposedAction();
  // While a batch runs, OpenPaths is called at once, so its refusal appears now rather than after
  // a delay.
  if (commands_->Open().BatchRunning()) {
    // Refused at once, with Open's own words.
    commands_->Open().OpenPaths(paths);
    return;
  }
  OpenLogsSoon(paths);
}

void MainWindow::LoadRememberedLimits() { commands_->Limits().LoadRemembered(); }

QStringList MainWindow::Start(const StartRequest& request) {
  QStringList refused;
  // Limits come first. An empty --limits loads the remembered file. On a failed load, the model's
  // status text becomes the refusal.
  if (request.limits_file.isEmpty()) {
    LoadRememberedLimits();
  } else if (!commands_->Limits().LoadFile(request.limits_file)) {
    refused.append(model_.StatusText());
  }
  if (!request.receive.isEmpty()) {
    std::string problem;
    const LiveSourceAddress source = ParseLiveSource(request.receive.toStdString(), problem);
    QString folder = request.capture_dir;
    // A capture folder is looked for only for a source that parsed and is captured. The given
    // folder is used first, then the remembered one.
    if (problem.empty() && IsCaptured(source)) {
      if (folder.isEmpty()) folder = RememberedCaptureFolder();
      if (folder.isEmpty()) {
        problem = "no capture folder is remembered: give --capture-dir";
      } else if (!QFileInfo(folder).isDir()) {
        problem = QDir::toNativeSeparators(folder).toStdString() + ": capture folder: not a folder";
      }
    }
    if (problem.empty()) {
      commands_->Live().Start({source, folder});
    } else {
      const QString text = QStringLiteral("--receive ") + request.receive +
                           QStringLiteral(": not received: ") + QString::fromStdString(problem);
      // Shown as a failure, so the messages list opens by itself through MessageAdded.
      model_.ShowStatus({text, MessageKind::kFailure});
      refused.append(text);
    }
  } else if (!request.logs.isEmpty()) {
    OpenLogsSoon(request.logs);
  }
  return refused;
}

void MainWindow::GoToRecord() {
  const std::int64_t count = decoder_.RecordCount();
  // Refused when nothing is decoded or the model has no range yet.
  if (count < 1 || !model_.HasRange()) {
    ShowStatus(QStringLiteral("Go to record: no records decoded"));
    return;
  }
  // The highest record offered is the smaller of the decoder's count and the model's last
  // position.
  GoToRecordDialog dialog(std::min<std::int64_t>(count, model_.Last()), model_.Position(), this);
  if (dialog.exec() == QDialog::Accepted) model_.SetPosition(static_cast<int>(dialog.Record()));
}

void MainWindow::ShowAboutDialog() {
  // The QPointer becomes null once the box deletes itself on close, so a closed box is built anew
  // below.
  if (about_dialog_) {
    about_dialog_->show();
    about_dialog_->raise();
    about_dialog_->activateWindow();
    return;
  }
  // A child of the window, so that it goes when the window goes.
  about_dialog_ = new AboutDialog(this);
  // Centred on the available area of the screen the window is on.
  if (const QScreen* screen = this->screen()) {
    QRect centred = about_dialog_->frameGeometry();
    centred.moveCenter(screen->availableGeometry().center());
    about_dialog_->move(centred.topLeft());
  }
  about_dialog_->show();
}

void MainWindow::ShowMessages(bool take_focus) {
  // WA_DeleteOnClose deletes the dialog on close, which sets the QPointer back to null.
  if (!messages_dialog_) {
    messages_dialog_ = new MessagesDialog(model_, this);
    messages_dialog_->setAttribute(Qt::WA_DeleteOnClose);
  }
  // Set on every call, because the same dialog may be shown once for a failure and again by the
  // user.
  messages_dialog_->setAttribute(Qt::WA_ShowWithoutActivating, !take_focus);
  messages_dialog_->show();
  messages_dialog_->raise();
  if (take_focus) messages_dialog_->activateWindow();
}

void MainWindow::ShowFrames(VerdictSet verdicts) { commands_->Frames().Show(verdicts); }

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // Acts on the button release. The event is still passed on below and is not consumed.
  if (watched == status_line_ && event->type() == QEvent::MouseButtonRelease) {
    const auto* click = static_cast<QMouseEvent*>(event);
    // The click's x is in the status line's own coordinates, as OnRejectedCount measures.
    if (OnRejectedCount(*status_line_, click->position().toPoint().x())) {
      ShowFrames(kRejectedVerdicts);
    } else {
      ShowMessages();
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::ShowInformation(std::string_view text) {
  // The text is taken as Latin-1.
  QMessageBox box(QMessageBox::Information, ProgramTitle(),
                  QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())),
                  QMessageBox::Ok, this);
  box.exec();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // The live session ends, its capture closed and its table written, and a run stops after its
  // frame; outputs being written are finished whole.
  // The window closes once the worker is done, and answers meanwhile.
  if (!commands_->EndAll()) {
    event->ignore();
    // closing_ makes the connection only once, so repeated close attempts do not stack up calls to
    // close().
    if (!closing_) {
      closing_ = true;
      // Queued, so close() runs after Idled's emission has returned, and closeEvent is entered
      // again, where EndAll() is checked once more.
      connect(&commands_->Worker(), &BatchWorker::Idled, this, &QWidget::close,
              Qt::QueuedConnection);
    }
    return;
  }
  if (about_dialog_) about_dialog_->close();
  // The geometry is saved only when the close goes through.
  QSettings().setValue(kGeometryKey, saveGeometry());
  QMainWindow::closeEvent(event);
}

}  // namespace oribi2::ui
