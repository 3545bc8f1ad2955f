// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>
#include <optional>
#include <utility>

#include "live/live_source.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace oribi2::ui {

// What to receive from, and for a TNC the folder its capture goes to.
struct LiveChoice {
  LiveSourceAddress source;
  QString capture_folder;
};

// The capture folder the last live session was accepted with; empty when none is remembered.
QString RememberedCaptureFolder();

// The question before a live session; tests put a fake in its place.
class LiveQuestion {
 public:
  virtual ~LiveQuestion() = default;
  // None when cancelled.
  virtual std::optional<LiveChoice> Ask() = 0;
};

// Always the same answer (none: cancelled).
class FixedLiveQuestion : public LiveQuestion {
 public:
  explicit FixedLiveQuestion(std::optional<LiveChoice> choice = std::nullopt)
      : choice_(std::move(choice)) {}
  std::optional<LiveChoice> Ask() override { return choice_; }
  void Set(std::optional<LiveChoice> choice) { choice_ = std::move(choice); }

 private:
  std::optional<LiveChoice> choice_;
};

// "Receive Live": a TNC over TCP (host and port, localhost:8001 unless changed), a TNC on a
// serial line (device and baud rate) or a log to follow, and the capture folder. Opens with
// what was chosen last (QSettings) and remembers what it is accepted with; a choice it cannot
// use is refused with a line in the dialog.
class LiveDialog : public QDialog {
  Q_OBJECT

 public:
  explicit LiveDialog(QWidget* parent);

  LiveChoice Choice() const;
  // Why the choice cannot be used; empty when it can.
  QString Problem() const;
  QString Message() const;

  void accept() override;

 private:
  void Remember() const;
  void EnableFields();

  QRadioButton* tcp_;
  QRadioButton* serial_;
  QRadioButton* follow_;
  QLineEdit* host_;
  QSpinBox* port_;
  QComboBox* device_;
  QComboBox* baud_;
  QLineEdit* log_;
  QLineEdit* capture_folder_;
  QWidget* log_browse_;
  QWidget* folder_browse_;
  QLabel* message_;
};

// The real question: the dialog above.
class QtLiveQuestion : public LiveQuestion {
 public:
  explicit QtLiveQuestion(QWidget* parent) : parent_(parent) {}
  std::optional<LiveChoice> Ask() override;

 private:
  QWidget* parent_;
};

}  // namespace oribi2::ui
