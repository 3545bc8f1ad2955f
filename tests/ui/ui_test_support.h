// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>

#include "batch/log_decoder.h"
#include "support/frames.h"
#include "support/test_support.h"
#include "ui/window/about_dialog.h"
#include "ui/chart/channel_chart.h"
#include "ui/common/fitted_text.h"
#include "ui/window/main_window.h"
#include "ui/common/batch_model.h"
#include "ui/common/batch_worker.h"
#include "ui/common/window_view.h"

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace oribi2::testing {

// The child of `parent` of type T named `name`; a test failure when there is none.
template <typename T>
T* Find(const QObject& parent, const QString& name) {
  T* child = parent.findChild<T*>(name);
  if (child == nullptr) ADD_FAILURE() << "no control named " << name.toStdString();
  return child;
}

// Runs the window's events until it has heard of the end of every job of `worker`.
void Settle(ui::BatchWorker& worker);

// Holds a batch on the thread that decodes it at one point of one run (its first frame, or
// its report after it ended) until the test lets it go: what the test does meanwhile happens
// during the batch, however fast either thread is. Runs are counted from 1.
class RunLatch : public DecodeRunListener {
 public:
  enum class At { kFirstFrame, kRunEnd };
  ~RunLatch() override { Release(); }

  void HoldAt(int run, At at) {
    run_ = run;
    at_ = at;
  }
  // The test's thread: blocks, without processing events, until the batch is held.
  void WaitUntilHeld() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return held_; });
  }
  void Release() {
    {
      const std::lock_guard lock(mutex_);
      released_ = true;
    }
    changed_.notify_all();
  }

  void RunStarted() override { ++runs_; }
  void FrameDone() override {
    if (at_ == At::kFirstFrame) Hold();
  }
  void RunFinished(std::int64_t) override {}
  void RunReported(const RunReport&) override {
    if (at_ == At::kRunEnd) Hold();
  }

 private:
  void Hold() {
    if (runs_ != run_ || done_) return;
    done_ = true;
    std::unique_lock lock(mutex_);
    held_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return released_; });
  }

  int run_ = 0;
  At at_ = At::kFirstFrame;
  int runs_ = 0;       // the decoding thread's alone
  bool done_ = false;  // the decoding thread's alone
  std::mutex mutex_;
  std::condition_variable changed_;
  bool held_ = false;
  bool released_ = false;
};

// A view of a window that only keeps what it is shown, and what a model's status line says:
// for the commands without a whole window.
class TestView : public ui::WindowView {
 public:
  void ShowChannelNames() override { names_shown = true; }
  void ShowValues(const std::array<QString, kChannelCount>& texts) override { values = texts; }
  void ClearValues() override {
    values = {};
    marks = {};
  }
  void ShowValueMarks(const std::array<ui::ValueMark, kChannelCount>& shown) override {
    marks = shown;
  }
  PanelRow RowText(int ch) const override {
    return {{}, values[static_cast<std::size_t>(ch)].toStdString(), {}};
  }
  void ShowUptime(const QString& text) override { uptime = text; }
  void ShowFileBeingDecoded(const QString& path) override { uptime = "File: " + path; }
  void ShowRecordTime(std::optional<RecordTime> time) override { record_time = time; }
  void ShowRecordPosition(std::int64_t shown, std::int64_t count) override {
    position_text = ui::PositionText(shown, count);
  }
  void AskForAttention() override { ++attention_asked; }
  QWidget* DialogParent() override { return nullptr; }

  // Keeps the status texts and the limits summary `model` shows from now on.
  void Watch(ui::BatchModel& model) {
    QObject::connect(&model, &ui::BatchModel::StatusChanged,
                     [this](const QString& text, const QString& details) {
                       status = text;
                       status_details = details;
                       statuses.append(text);
                     });
    QObject::connect(&model, &ui::BatchModel::LimitsSummaryChanged,
                     [this](const QString& summary) { limits_summary = summary; });
  }

  bool names_shown = false;
  std::array<QString, kChannelCount> values;
  std::array<ui::ValueMark, kChannelCount> marks;
  QString limits_summary;
  int attention_asked = 0;
  QString uptime;
  std::optional<RecordTime> record_time;
  QString status;
  QString status_details;
  QStringList statuses;  // every text shown, in order
  QString position_text;
};

// A main window over its own decoder with a fixed clock, and a folder for logs. The window's
// controls are its own: tests find them by their object names.
class WindowFixture : public ::testing::Test {
 protected:
  WindowFixture();
  ~WindowFixture() override;

  // Decodes a fresh log of `count` beacons as one batch.
  void DecodeBeacons(std::int64_t count);
  // Runs the window's events until the batch's work asked for so far has ended.
  void Settle();
  // A new batch started in the core by the test itself, handed to the window as a run hands it.
  void StartBatch() {
    decoder_.StartBatch();
    window_->Model().SetStore(decoder_.SharedStore());
  }

  // Channel `ch`'s row: the button that charts it, its name, its value, its unit.
  QRadioButton* ChartChoice(int ch) const {
    return Find<QRadioButton>(*window_, Row("ChartChoice", ch));
  }
  QLabel* ChannelName(int ch) const { return Find<QLabel>(*window_, Row("ChannelName", ch)); }
  ui::FittedLineEdit* ValueBox(int ch) const {
    return Find<ui::FittedLineEdit>(*window_, Row("ValueBox", ch));
  }
  QLabel* UnitLabel(int ch) const { return Find<QLabel>(*window_, Row("UnitLabel", ch)); }
  // "BatteryGroup", "CountersGroup" ... "MagneticFieldGroup", or "ChartGroup".
  QGroupBox* Group(const char* name) const { return Find<QGroupBox>(*window_, name); }
  ui::ElidedLabel* UptimeLine() const { return Find<ui::ElidedLabel>(*window_, "UptimeLine"); }
  ui::FittedLineEdit* StatusLine() const {
    return Find<ui::FittedLineEdit>(*window_, "StatusLine");
  }
  ui::FittedLineEdit* RecordPosition() const {
    return Find<ui::FittedLineEdit>(*window_, "RecordPosition");
  }
  QScrollBar* RecordScrollBar() const { return Find<QScrollBar>(*window_, "RecordScrollBar"); }
  ui::ChannelChart* Chart() const { return Find<ui::ChannelChart>(*window_, "Chart"); }
  QAction* Action(const char* name) const { return Find<QAction>(*window_, name); }
  // The about box while it is open, else null.
  ui::AboutDialog* OpenAboutDialog() const { return window_->findChild<ui::AboutDialog*>(); }

  TempDir dir_;
  FixedTimeSource clock_;
  LogDecoder decoder_{&clock_};
  std::unique_ptr<ui::MainWindow> window_;

 private:
  static QString Row(const char* control, int ch) {
    return QStringLiteral("%1(%2)").arg(QLatin1String(control)).arg(ch);
  }
};

}  // namespace oribi2::testing
