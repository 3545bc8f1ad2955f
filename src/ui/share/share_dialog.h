// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <optional>
#include <utility>

#include "ui/share/share_settings.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace oribi2::ui {

// The question of File > "Share Frames…"; tests put a fake in its place.
class ShareQuestion {
 public:
  virtual ~ShareQuestion() = default;
  // The settings accepted (and remembered), or none when cancelled.
  virtual std::optional<ShareSettings> Ask() = 0;
};

// Always the same answer (none: cancelled), remembered as the dialog remembers its own.
class FixedShareQuestion : public ShareQuestion {
 public:
  explicit FixedShareQuestion(std::optional<ShareSettings> settings = std::nullopt)
      : settings_(std::move(settings)) {}
  std::optional<ShareSettings> Ask() override {
    if (settings_) RememberShareSettings(*settings_);
    return settings_;
  }

 private:
  std::optional<ShareSettings> settings_;
};

// "Share Frames": the servers (one URL a line), the station's call sign, its position, the
// satellite's catalogue number and an optional certificate authority. Opens with what was
// accepted last and remembers what it is accepted with; settings that cannot be used are
// refused with a line in the dialog that names the field and the reason.
class ShareDialog : public QDialog {
  Q_OBJECT

 public:
  explicit ShareDialog(QWidget* parent);

  ShareSettings Settings() const;
  QString Message() const;

  void accept() override;

 private:
  QPlainTextEdit* servers_;
  QLineEdit* call_sign_;
  QLineEdit* position_;
  QLineEdit* norad_id_;
  QLineEdit* ca_file_;
  QLabel* message_;
};

// The real question: the dialog above.
class QtShareQuestion : public ShareQuestion {
 public:
  explicit QtShareQuestion(QWidget* parent) : parent_(parent) {}
  std::optional<ShareSettings> Ask() override;

 private:
  QWidget* parent_;
};

}  // namespace oribi2::ui
