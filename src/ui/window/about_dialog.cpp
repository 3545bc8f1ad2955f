// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/window/about_dialog.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <string>
#include <string_view>
#include <vector>

#include "program_info.h"
#include "ui/window/program_icon.h"
#include "ui/common/ui_style.h"
#include "ui/common/window_layout.h"

namespace oribi2::ui {

namespace {

// Builds the QString from the data pointer and size, so the view needs no terminating zero.
QString Latin1(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Places a label at a fixed position given in twips, which Px converts to pixels.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QRect& twips) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setGeometry(Px(twips));
  return label;
}

}  // namespace

// Title bar, system menu and close button only. The fixed-size hint keeps the window from being
// resized.
AboutDialog::AboutDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("AboutDialog"));
  setWindowTitle(QStringLiteral("Info"));
  setWindowIcon(ProgramIcon());
  // The dialog is not modal and deletes itself when closed, so it can be shown without the caller
  // keeping it.
  setModal(false);
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedSize(Px(kAboutDialogTwips));
  // The background is set to kAboutGrey, while the text colours are copied from the application
  // palette instead of inherited.
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, kAboutGrey);
  for (auto role : {QPalette::WindowText, QPalette::Text}) {
    palette.setColor(role, QApplication::palette().color(role));
  }
  setPalette(palette);
  setAutoFillBackground(true);

  const QFont regular = UiFont(kRegularPoints);
  setFont(regular);

  const QString title =
      QString::fromLatin1(kProgramTitle.data(), static_cast<qsizetype>(kProgramTitle.size()));
  QLabel* title_label = MakeLabel(this, "Title", title, kAboutTitleTwips);
  // The title keeps its larger point size only as far as ShrinkToFit lets the text fit the label's
  // width.
  title_label->setFont(ShrinkToFit(UiFont(kAboutTitlePoints), {{title, title_label->width()}}));

  QLabel* picture = MakeLabel(this, "Picture", QString(), kAboutPictureTwips);
  picture->setFrameStyle(QFrame::Box | QFrame::Plain);
  picture->setLineWidth(1);
  picture->setAlignment(Qt::AlignCenter);
  picture->setPixmap(ProgramPixmap());

  auto* version_frame = new QGroupBox(this);
  version_frame->setObjectName(QStringLiteral("VersionFrame"));
  version_frame->setGeometry(Px(kAboutVersionFrameTwips));
  const QString version_line =
      QStringLiteral("Version %1    (%2)").arg(Latin1(kProgramVersion), Latin1(kReleaseDate));
  QLabel* version = MakeLabel(version_frame, "VersionLine", version_line, kAboutVersionLineTwips);
  version->setAlignment(Qt::AlignCenter);

  QLabel* homepage_caption =
      MakeLabel(this, "HomepageCaption", QStringLiteral("Homepage:"), kAboutHomepageCaptionTwips);
  QLabel* homepage =
      MakeLabel(this, "Homepage", QString::fromLatin1(kHomepage), kAboutHomepageTwips);
  QLabel* email_caption =
      MakeLabel(this, "EmailCaption", QStringLiteral("e-mail:"), kAboutEmailCaptionTwips);
  QLabel* email = MakeLabel(this, "Email", QString::fromLatin1(kEmail), kAboutEmailTwips);

  // ShrinkToFit gets all five texts and widths, so one font size serves all five labels.
  std::vector<std::pair<QString, int>> fits;
  for (QLabel* label : {version, homepage, email, homepage_caption, email_caption}) {
    fits.emplace_back(label->text(), label->width());
  }
  const QFont small = ShrinkToFit(regular, fits);
  QFont address = small;
  address.setUnderline(true);
  for (QLabel* label : {version, homepage_caption, email_caption}) label->setFont(small);
  // Homepage and e-mail are shown as underlined blue plain text. They take no clicks or selection,
  // and no markup is interpreted.
  for (QLabel* label : {homepage, email}) {
    label->setFont(address);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    QPalette blue = label->palette();
    blue.setColor(QPalette::WindowText, kAddressBlue);
    label->setPalette(blue);
  }
}

}  // namespace oribi2::ui
