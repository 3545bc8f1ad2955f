#include "ui/record_view.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

#include "exports/display_text.h"
#include "ui/main_window.h"
#include "ui/qt_paths.h"

namespace oribi2::ui {

namespace {
constexpr int kPageRecords = 10;
}

QString PositionText(std::int64_t position, std::int64_t record_count) {
  return QStringLiteral("#%1 / %2").arg(position).arg(record_count);
}

RecordView::RecordView(Form1& form) : form_(form) {
  QScrollBar* bar = form_.HScroll1();
  // Tracking is off: while the thumb is dragged, the record is shown when it is released.
  connect(bar, &QScrollBar::valueChanged, this, [this] { HScroll1_Change(); });
  bar->setFocusPolicy(Qt::StrongFocus);
  bar->installEventFilter(this);
}

void RecordView::ShowRecord(std::int64_t n) {
  const LogDecoder& decoder = form_.decoder();
  if (n < 1 || n > decoder.RecordCount()) {
    for (int ch = 0; ch < kChannelCount; ++ch) form_.Text1(ch)->setText(QString());
    form_.Label3()->ShowText(QString());
    return;
  }
  const auto& values = decoder.Records(n).values;
  const char separator = form_.DecimalSeparator();
  for (int ch = 0; ch < kChannelCount; ++ch) {
    const double v = values[static_cast<std::size_t>(ch)];
    form_.Text1(ch)->setText(ToQString(DisplayText(ch, v, separator)));
    if (ch == 1) form_.Label3()->ShowText(ToQString(UptimeText(v)));
  }
}

void RecordView::HScroll1_Change() {
  const int position = form_.HScroll1()->value();
  form_.Text2()->setText(PositionText(position, form_.decoder().RecordCount()));
  ShowRecord(position);
}

void RecordView::RunFinished(std::int64_t record_count) {
  QScrollBar* bar = form_.HScroll1();
  bar->setEnabled(true);
  form_.Text2()->setText(PositionText(bar->value(), record_count));
  // Without records the range holds only 0: nothing outside the batch can be chosen.
  const int last = record_count > INT32_MAX ? INT32_MAX : static_cast<int>(record_count);
  {
    const QSignalBlocker quiet(bar);
    bar->setRange(last >= 1 ? 1 : 0, last);
  }
  // As a click on the channel's button: caption, highlight and chart name the same channel.
  form_.SelectChartChannel(kRunEndChartChannel);
  HScroll1_Change();
}

bool RecordView::eventFilter(QObject* watched, QEvent* event) {
  if (watched != form_.HScroll1() || event->type() != QEvent::KeyPress) {
    return QObject::eventFilter(watched, event);
  }
  // Handled here rather than by the scroll bar, whose horizontal arrow keys run backwards.
  QScrollBar* bar = form_.HScroll1();
  switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
      bar->setValue(bar->value() - 1);
      return true;
    case Qt::Key_Right:
    case Qt::Key_Down:
      bar->setValue(bar->value() + 1);
      return true;
    case Qt::Key_PageUp:
      bar->setValue(bar->value() - kPageRecords);
      return true;
    case Qt::Key_PageDown:
      bar->setValue(bar->value() + kPageRecords);
      return true;
    case Qt::Key_Home:
      bar->setValue(bar->minimum());
      return true;
    case Qt::Key_End:
      bar->setValue(bar->maximum());
      return true;
    default:
      return QObject::eventFilter(watched, event);
  }
}
}  // namespace oribi2::ui
