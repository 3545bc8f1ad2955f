// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/live/live_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSerialPortInfo>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

#include "ui/common/open_history.h"
#include "ui/common/qt_paths.h"

namespace oribi2::ui {

namespace {

// QSettings keys: what was last chosen, so the dialog opens as it was left.
const QString kKindKey = QStringLiteral("live/source");
const QString kHostKey = QStringLiteral("live/host");
const QString kPortKey = QStringLiteral("live/port");
const QString kDeviceKey = QStringLiteral("live/device");
const QString kBaudKey = QStringLiteral("live/baud");
const QString kLogKey = QStringLiteral("live/log");
const QString kFolderKey = QStringLiteral("live/captureFolder");

// A Browse… button with an object name, so tests can find it.
QPushButton* BrowseButton(QWidget* parent, const char* name) {
  auto* button = new QPushButton(QStringLiteral("Browse\u2026"), parent);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

}  // namespace

// Empty when no live reception has been accepted yet.
QString RememberedCaptureFolder() { return QSettings().value(kFolderKey).toString(); }

// Every field starts from its remembered value, or a default when none is remembered.
LiveDialog::LiveDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("LiveDialog"));
  setWindowTitle(QStringLiteral("Receive Live"));
  const QSettings settings;

  tcp_ = new QRadioButton(QStringLiteral("KISS TNC over &TCP"), this);
  tcp_->setObjectName(QStringLiteral("TcpChoice"));
  host_ = new QLineEdit(settings.value(kHostKey, QStringLiteral("localhost")).toString(), this);
  host_->setObjectName(QStringLiteral("HostField"));
  port_ = new QSpinBox(this);
  port_->setObjectName(QStringLiteral("PortField"));
  // The range fits std::uint16_t, so the cast in Choice cannot overflow.
  port_->setRange(1, 65535);
  port_->setValue(settings.value(kPortKey, 8001).toInt());

  serial_ = new QRadioButton(QStringLiteral("KISS TNC on a &serial line"), this);
  serial_->setObjectName(QStringLiteral("SerialChoice"));
  device_ = new QComboBox(this);
  device_->setObjectName(QStringLiteral("DeviceField"));
  device_->setEditable(true);
  // The serial ports found now are offered; the box is editable, so any other device can be typed
  // in.
  for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts()) {
    device_->addItem(port.systemLocation());
  }
  // On the editable box this sets the text even for a device that is no longer listed.
  device_->setCurrentText(settings.value(kDeviceKey).toString());
  baud_ = new QComboBox(this);
  baud_->setObjectName(QStringLiteral("BaudField"));
  baud_->setEditable(true);
  // Common rates are offered; any other can be typed in, and Problem refuses one below 1.
  for (int rate : {1200, 4800, 9600, 19200, 38400, 57600, 115200}) {
    baud_->addItem(QString::number(rate));
  }
  baud_->setCurrentText(settings.value(kBaudKey, QStringLiteral("9600")).toString());

  follow_ = new QRadioButton(QStringLiteral("A growing &log, followed"), this);
  follow_->setObjectName(QStringLiteral("FollowChoice"));
  log_ = new QLineEdit(settings.value(kLogKey).toString(), this);
  log_->setObjectName(QStringLiteral("LogField"));
  QPushButton* log_browse = BrowseButton(this, "LogBrowse");
  // Kept so that EnableFields can enable the button with the log field.
  log_browse_ = log_browse;

  // The capture folder falls back to the open history's last folder, then to the home folder.
  QString folder = settings.value(kFolderKey).toString();
  if (folder.isEmpty()) folder = OpenHistory().LastFolder();
  if (folder.isEmpty()) folder = QDir::homePath();
  capture_folder_ = new QLineEdit(QDir::toNativeSeparators(folder), this);
  capture_folder_->setObjectName(QStringLiteral("CaptureFolderField"));
  QPushButton* folder_browse = BrowseButton(this, "CaptureFolderBrowse");
  folder_browse_ = folder_browse;

  message_ = new QLabel(this);
  message_->setObjectName(QStringLiteral("LiveMessage"));
  QPalette palette = message_->palette();
  // Problems are shown in dark red under the fields.
  palette.setColor(QPalette::WindowText, QColor(176, 0, 0));
  message_->setPalette(palette);
  message_->setWordWrap(true);

  // Column 0 indents the fields under their choice (16 pixels at least); column 2 holds the field
  // and stretches; column 3 holds the port, the baud rate or a Browse button.
  auto* grid = new QGridLayout;
  int row = 0;
  grid->addWidget(tcp_, row++, 0, 1, 4);
  grid->addWidget(new QLabel(QStringLiteral("Host:"), this), row, 1);
  grid->addWidget(host_, row, 2);
  auto* port_row = new QHBoxLayout;
  port_row->addWidget(new QLabel(QStringLiteral("Port:"), this));
  port_row->addWidget(port_);
  grid->addLayout(port_row, row++, 3);
  grid->addWidget(serial_, row++, 0, 1, 4);
  grid->addWidget(new QLabel(QStringLiteral("Device:"), this), row, 1);
  grid->addWidget(device_, row, 2);
  auto* baud_row = new QHBoxLayout;
  baud_row->addWidget(new QLabel(QStringLiteral("Baud:"), this));
  baud_row->addWidget(baud_);
  grid->addLayout(baud_row, row++, 3);
  grid->addWidget(follow_, row++, 0, 1, 4);
  grid->addWidget(new QLabel(QStringLiteral("Log:"), this), row, 1);
  grid->addWidget(log_, row, 2);
  grid->addWidget(log_browse, row++, 3);
  // An empty row of 8 pixels sets the capture folder apart, because it belongs to no single
  // choice.
  grid->setRowMinimumHeight(row++, 8);
  grid->addWidget(new QLabel(QStringLiteral("Capture folder:"), this), row, 0, 1, 2);
  grid->addWidget(capture_folder_, row, 2);
  grid->addWidget(folder_browse, row++, 3);
  grid->setColumnMinimumWidth(0, 16);
  grid->setColumnStretch(2, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&Receive"));
  // accepted reaches the accept() override, which checks the fields before closing.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(message_);
  layout->addWidget(buttons);
  resize(560, sizeHint().height());

  // "serial" and "file" pick their choices; anything else, an unknown value included, picks TCP.
  const QString kind = settings.value(kKindKey, QStringLiteral("tcp")).toString();
  (kind == QStringLiteral("serial") ? serial_ : kind == QStringLiteral("file") ? follow_ : tcp_)
      ->setChecked(true);
  for (QRadioButton* choice : {tcp_, serial_, follow_}) {
    // toggled is emitted by the button being cleared as well as the one being checked, so the
    // fields follow either way.
    connect(choice, &QRadioButton::toggled, this, [this] { EnableFields(); });
  }
  EnableFields();

  connect(log_browse, &QPushButton::clicked, this, [this] {
    const QString chosen = QFileDialog::getOpenFileName(
        this, QStringLiteral("Log to follow"), log_->text(),
        QStringLiteral("Log Files (*.kss);;All Files (*)"), nullptr,
        QFileDialog::DontUseNativeDialog);
    // An empty result means the chooser was cancelled; the field keeps its text.
    if (!chosen.isEmpty()) log_->setText(QDir::toNativeSeparators(chosen));
  });
  connect(folder_browse, &QPushButton::clicked, this, [this] {
    const QString chosen = QFileDialog::getExistingDirectory(
        this, QStringLiteral("Capture folder"), capture_folder_->text(),
        QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    if (!chosen.isEmpty()) capture_folder_->setText(QDir::toNativeSeparators(chosen));
  });
}

void LiveDialog::EnableFields() {
  using Widgets = std::initializer_list<QWidget*>;
  for (QWidget* w : Widgets{host_, port_}) w->setEnabled(tcp_->isChecked());
  for (QWidget* w : Widgets{device_, baud_}) w->setEnabled(serial_->isChecked());
  for (QWidget* w : Widgets{log_, log_browse_}) w->setEnabled(follow_->isChecked());
  // A followed log is a log already: nothing is captured.
  for (QWidget* w : Widgets{capture_folder_, folder_browse_}) w->setEnabled(!follow_->isChecked());
  // A problem shown may be about the choice just left, so it goes.
  message_->clear();
}

// Every text is trimmed. A baud rate that is not a number reads as 0 through toInt, and Problem
// refuses it.
LiveChoice LiveDialog::Choice() const {
  LiveChoice choice;
  if (tcp_->isChecked()) {
    choice.source = TcpAddress{host_->text().trimmed().toStdString(),
                            static_cast<std::uint16_t>(port_->value())};
  } else if (serial_->isChecked()) {
    choice.source = SerialLine{device_->currentText().trimmed().toStdString(),
                               baud_->currentText().trimmed().toInt()};
  } else {
    choice.source = FollowedPath{ToPath(log_->text().trimmed())};
  }
  // The capture folder is set only for a source where IsCaptured holds; otherwise it stays empty.
  if (IsCaptured(choice.source)) choice.capture_folder = capture_folder_->text().trimmed();
  return choice;
}

// The checks run in order and the first problem found is given. Empty fields come first, then
// LiveSourceProblem's own checks, then the capture folder.
QString LiveDialog::Problem() const {
  const LiveChoice choice = Choice();
  if (const auto* tcp = std::get_if<TcpAddress>(&choice.source); tcp && tcp->host.empty()) {
    return QStringLiteral("Name the host the TNC serves KISS on.");
  }
  if (const auto* serial = std::get_if<SerialLine>(&choice.source)) {
    if (serial->device.empty()) return QStringLiteral("Name the TNC's serial device.");
    if (serial->baud < 1) return QStringLiteral("The baud rate is a whole number above 0.");
  }
  if (const auto* follow = std::get_if<FollowedPath>(&choice.source)) {
    if (follow->log.empty()) return QStringLiteral("Name the log to follow.");
    // A folder named as the log to follow is refused here, with a message of its own.
    if (QFileInfo(ToQString(follow->log)).isDir()) {
      return ShownName(ToQString(follow->log)) + QStringLiteral(": a folder, not a log.");
    }
  }
  // LiveSourceProblem's text is turned into a sentence with a final period.
  if (const std::string problem = LiveSourceProblem(choice.source); !problem.empty()) {
    return ToQString(problem) + QLatin1Char('.');
  }
  if (IsCaptured(choice.source)) {
    if (choice.capture_folder.isEmpty()) {
      return QStringLiteral("Choose the folder the capture goes to.");
    }
    if (!QFileInfo(choice.capture_folder).isDir()) {
      return ShownName(choice.capture_folder) + QStringLiteral(": no such folder.");
    }
  }
  return {};
}

QString LiveDialog::Message() const { return message_->text(); }

// Every field is saved, not only those of the chosen source, so switching back later finds its
// values.
void LiveDialog::Remember() const {
  QSettings settings;
  settings.setValue(kKindKey, tcp_->isChecked()      ? QStringLiteral("tcp")
                              : serial_->isChecked() ? QStringLiteral("serial")
                                                     : QStringLiteral("file"));
  settings.setValue(kHostKey, host_->text().trimmed());
  settings.setValue(kPortKey, port_->value());
  settings.setValue(kDeviceKey, device_->currentText().trimmed());
  settings.setValue(kBaudKey, baud_->currentText().trimmed());
  settings.setValue(kLogKey, log_->text().trimmed());
  settings.setValue(kFolderKey, capture_folder_->text().trimmed());
}

// On a problem the dialog stays open and shows it; settings are saved only for a choice that
// passes.
void LiveDialog::accept() {
  if (const QString problem = Problem(); !problem.isEmpty()) {
    message_->setText(problem);
    return;
  }
  Remember();
  QDialog::accept();
}

std::optional<LiveChoice> QtLiveQuestion::Ask() {
  LiveDialog dialog(parent_);
  // Choice is read after exec, while the dialog still exists; a cancel gives no choice.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Choice();
}

}  // namespace oribi2::ui
