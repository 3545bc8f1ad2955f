/*
 * Builds a modeless, fixed-size information dialog whose children sit at fixed coordinates: a
 * title label, the program pixmap in a boxed label, a group box holding the version line, and two
 * caption-and-value rows. Each child's rectangle passes through TwipRect, as the dialog's size
 * passes through Px. The title gets its own font, shrunk to its label's width. Once every text is
 * set, one smaller font is found that fits the version line and the four lower labels, and the two
 * value labels take it underlined and blue, as plain, non-interactive text.
 */
#include "ui/about_box.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <string>
#include <string_view>
#include <vector>

#include "program_info.h"
#include "ui/program_icon.h"
#include "ui/ui_style.h"

namespace oribi2::ui {

namespace {

// The size is passed explicitly, so the view needs no terminating null.
QString Latin1(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// The parent owns the label. The object name lets each child be found by name.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QRect& twips) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setGeometry(TwipRect(twips.x(), twips.y(), twips.width(), twips.height()));
  return label;
}

}  // namespace

Info::Info(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("Info"));
  setWindowTitle(QStringLiteral("Info"));
  setWindowIcon(ProgramIcon());
  setModal(false);
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedSize(Px(4845), Px(2760));
  // Only the window colour changes; the text roles take the application's own colours.
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, kAboutGrey);
  for (auto role : {QPalette::WindowText, QPalette::Text}) {
    palette.setColor(role, QApplication::palette().color(role));
  }
  setPalette(palette);
  // Without this, the window colour set above would not fill the dialog's background.
  setAutoFillBackground(true);

  const QFont regular = UiFont(kRegularPoints);
  setFont(regular);

  const QString title =
      QString::fromLatin1(kProgramTitle.data(), static_cast<qsizetype>(kProgramTitle.size()));
  label1_ = MakeLabel(this, "Label1", title, QRect(120, 120, 4095, 375));
  // The title font shrinks until the title fits the label's width.
  label1_->setFont(ShrinkToFit(UiFont(kAboutTitlePoints), {{title, label1_->width()}}));

  image1_ = MakeLabel(this, "Image1", QString(), QRect(3720, 960, 1020, 1020));
  image1_->setFrameStyle(QFrame::Box | QFrame::Plain);
  image1_->setLineWidth(1);
  image1_->setAlignment(Qt::AlignCenter);
  image1_->setPixmap(ProgramPixmap());

  frame1_ = new QGroupBox(this);
  frame1_->setObjectName(QStringLiteral("Frame1"));
  frame1_->setGeometry(TwipRect(120, 1320, 3375, 615));
  // A child of the group box, so its rectangle is relative to the box, not to the dialog.
  label2_ = MakeLabel(frame1_, "Label2", QString(), QRect(120, 240, 3135, 255));
  label2_->setAlignment(Qt::AlignCenter);

  label6_ = MakeLabel(this, "Label6", QStringLiteral("Homepage:"), QRect(120, 2160, 855, 255));
  label4_ = MakeLabel(this, "Label4", QString::fromLatin1(kHomepage), QRect(1080, 2160, 1815, 255));
  label7_ = MakeLabel(this, "Label7", QStringLiteral("e-mail:"), QRect(120, 2400, 615, 255));
  label5_ = MakeLabel(this, "Label5", QString::fromLatin1(kEmail), QRect(1080, 2400, 1815, 255));

  // Loading writes the version line.
  label2_->setText(
      QStringLiteral("Version %1    (%2)").arg(Latin1(kProgramVersion), Latin1(kReleaseDate)));

  // Gathered after every text is set, since ShrinkToFit measures these texts; done before the
  // version line is written, it would measure an empty string.
  std::vector<std::pair<QString, int>> fits;
  for (QLabel* label : {label2_, label4_, label5_, label6_, label7_}) {
    fits.emplace_back(label->text(), label->width());
  }
  // One font for all five labels, so they read alike; it fits the label that needs the most
  // shrinking.
  const QFont small = ShrinkToFit(regular, fits);
  QFont address = small;
  address.setUnderline(true);
  for (QLabel* label : {label2_, label6_, label7_}) label->setFont(small);
  for (QLabel* label : {label4_, label5_}) {
    label->setFont(address);
    // Plain text is shown as is, never as rich text. With no interaction, the text can be neither
    // selected nor clicked.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    // Each value label edits its own palette copy, so only its text colour changes.
    QPalette blue = label->palette();
    blue.setColor(QPalette::WindowText, kAddressBlue);
    label->setPalette(blue);
  }
}

}  // namespace oribi2::ui
