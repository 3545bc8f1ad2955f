// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/share/share_dialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace oribi2::ui {

namespace {

// Makes a line edit filled with `text` and owned by `parent`, so Qt deletes it with the dialog.
// The object name lets tests find the field by name.
QLineEdit* Field(QWidget* parent, const char* name, const QString& text) {
  auto* field = new QLineEdit(text, parent);
  field->setObjectName(QString::fromLatin1(name));
  return field;
}

}  // namespace

// Every field starts from RememberedShareSettings, read once here, so the dialog opens with what
// was last accepted.
ShareDialog::ShareDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ShareDialog"));
  setWindowTitle(QStringLiteral("Share Frames"));
  const ShareSettings remembered = RememberedShareSettings();

  auto* intro = new QLabel(
      QStringLiteral("Each beacon received live is sent to every server below (SatNOGS DB or any "
                     "server of the SiDS convention). Leave the servers empty to share nothing."),
      this);
  intro->setWordWrap(true);
  // The stored list is joined with newlines so each URL gets its own line; Settings() splits the
  // text on '\n' again.
  servers_ = new QPlainTextEdit(remembered.servers.join(QLatin1Char('\n')), this);
  servers_->setObjectName(QStringLiteral("ServersField"));
  servers_->setPlaceholderText(QStringLiteral("https://db.satnogs.org/api/telemetry/"));
  // Tab moves the focus to the next field instead of typing a tab into the server list.
  servers_->setTabChangesFocus(true);
  // The box is four text lines high plus 12 pixels, whatever number of servers is listed: with a
  // line spacing of 15 pixels it is 15 * 4 + 12 = 72 pixels.
  servers_->setFixedHeight(servers_->fontMetrics().lineSpacing() * 4 + 12);
  call_sign_ = Field(this, "CallSignField", remembered.call_sign);
  call_sign_->setPlaceholderText(QStringLiteral("DL1ABC"));
  position_ = Field(this, "PositionField", remembered.position);
  position_->setPlaceholderText(QStringLiteral("52.52,13.405"));
  norad_id_ = Field(this, "NoradIdField", remembered.norad_id);
  ca_file_ = Field(this, "CaFileField", remembered.ca_file);
  ca_file_->setPlaceholderText(QStringLiteral("the system's certificates"));
  auto* browse = new QPushButton(QStringLiteral("&Browse\u2026"), this);
  browse->setObjectName(QStringLiteral("CaFileBrowse"));

  // Stays empty until accept() refuses the settings. Then it holds the problem text, in dark red
  // under the form.
  message_ = new QLabel(this);
  message_->setObjectName(QStringLiteral("ShareMessage"));
  QPalette palette = message_->palette();
  palette.setColor(QPalette::WindowText, QColor(176, 0, 0));
  message_->setPalette(palette);
  message_->setWordWrap(true);

  auto* form = new QFormLayout;
  // Each caption becomes its field's buddy, so the '&' letter in the caption moves the focus to
  // that field.
  const auto add = [&](const QString& caption, QWidget* field) {
    auto* label = new QLabel(caption, this);
    label->setBuddy(field);
    form->addRow(label, field);
  };
  add(QStringLiteral("&Servers (one URL a line):"), servers_);
  add(QStringLiteral("Station &call sign:"), call_sign_);
  add(QStringLiteral("Station &position (lat,lon):"), position_);
  add(QStringLiteral("&NORAD catalogue number:"), norad_id_);
  // The certificate row is a layout, not a widget, so the field cannot be made the buddy by `add`.
  // Its caption is made here, with the line edit as its buddy.
  auto* ca_row = new QHBoxLayout;
  ca_row->addWidget(ca_file_);
  ca_row->addWidget(browse);
  auto* ca_label = new QLabel(QStringLiteral("Certificate &authority (optional):"), this);
  ca_label->setBuddy(ca_file_);
  form->addRow(ca_label, ca_row);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  // OK goes through the overridden accept(), which can refuse and keep the dialog open.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(intro);
  layout->addLayout(form);
  layout->addWidget(message_);
  layout->addWidget(buttons);
  // The dialog is 600 pixels wide and only as tall as the layout needs.
  resize(600, sizeHint().height());

  // Browse opens Qt's own file dialog, not the platform's, in the current path. A chosen file is
  // written back with the platform's separators. Cancelling returns an empty name, which leaves
  // the field as it was.
  connect(browse, &QPushButton::clicked, this, [this] {
    const QString chosen = QFileDialog::getOpenFileName(
        this, QStringLiteral("Certificate authority"), ca_file_->text(),
        QStringLiteral("Certificates (*.pem *.crt);;All Files (*)"), nullptr,
        QFileDialog::DontUseNativeDialog);
    if (!chosen.isEmpty()) ca_file_->setText(QDir::toNativeSeparators(chosen));
  });
}

// Reads the fields back as typed, apart from whitespace. Blank server lines are dropped and each
// URL is trimmed. The position also loses every inner space, so " 52.5, 13.4 " becomes
// "52.5,13.4".
ShareSettings ShareDialog::Settings() const {
  ShareSettings settings;
  for (const QString& line : servers_->toPlainText().split(QLatin1Char('\n'))) {
    if (const QString url = line.trimmed(); !url.isEmpty()) settings.servers.append(url);
  }
  settings.call_sign = call_sign_->text().trimmed();
  settings.position = position_->text().trimmed().remove(QLatin1Char(' '));
  settings.norad_id = norad_id_->text().trimmed();
  settings.ca_file = ca_file_->text().trimmed();
  return settings;
}

QString ShareDialog::Message() const { return message_->text(); }

// The settings are remembered only when ShareSettingsProblem finds nothing. Otherwise the reason
// is shown and the dialog stays open, so refused settings are never stored.
void ShareDialog::accept() {
  const ShareSettings settings = Settings();
  if (const QString problem = ShareSettingsProblem(settings); !problem.isEmpty()) {
    message_->setText(problem);
    return;
  }
  RememberShareSettings(settings);
  QDialog::accept();
}

// After an accept, the settings are read again from the same fields that accept() checked and
// stored, so the caller gets what was remembered. Cancelling or closing the dialog gives none.
std::optional<ShareSettings> QtShareQuestion::Ask() {
  ShareDialog dialog(parent_);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Settings();
}

}  // namespace oribi2::ui
