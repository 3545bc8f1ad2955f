// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace oribi2::ui {

// The one thread beside the window's that works on the batch: decode runs, a live session's
// bytes, its end and the outputs, one job after the other in the order they were asked for.
// The window's thread never decodes or writes and never waits inside its event loop: it reads
// the records published so far and hears of each job's end through a queued call. Because the
// jobs run in order, a job finds the batch as the jobs before it left it (an output asked for
// during a run is written from the whole batch once the run ends; bytes received while a
// table is written wait their turn).
class BatchWorker : public QObject {
  Q_OBJECT

 public:
  explicit BatchWorker(QObject* parent = nullptr);
  // Does the jobs still waiting, then ends the thread.
  ~BatchWorker() override;
  BatchWorker(const BatchWorker&) = delete;
  BatchWorker& operator=(const BatchWorker&) = delete;

  // Runs `work` on the worker, then `done` with what it returned on the window's thread. Called
  // from the window's thread.
  template <typename Work, typename Done>
  void Run(Work work, Done done) {
    ++pending_;
    Post([this, work = std::move(work), done = std::move(done)]() mutable {
      auto result = work();
      Tell([this, done, result = std::move(result)]() mutable {
        --pending_;
        done(std::move(result));
        if (pending_ == 0) emit Idled();
      });
    });
  }

  // Calls `call` on the window's thread: at once when called from it, else queued.
  void Tell(std::function<void()> call);

  // No job waiting or running whose end the window has not yet heard of. Only then may the
  // window's thread use the batch itself.
  bool Idle() const { return pending_ == 0; }

  // Blocks the window's thread, without processing its events, until every job asked for has
  // run; the window hears of their ends later, if its event loop runs again. For the window's
  // last moments: outputs in progress are written whole before the program ends.
  void Finish();

 signals:
  // The window has heard of the end of every job asked for.
  void Idled();

 private:
  void Post(std::function<void()> job);
  void Work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable drained_;
  std::deque<std::function<void()>> jobs_;
  bool working_ = false;
  bool closing_ = false;
  int pending_ = 0;  // the window's thread's alone
  std::thread thread_;
};

}  // namespace oribi2::ui
