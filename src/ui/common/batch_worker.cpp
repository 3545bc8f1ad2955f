// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/common/batch_worker.h"

namespace oribi2::ui {

// thread_ is declared last among the members, so the mutex, condition variables, queue and flags
// are built before Work starts running on the new thread here.
BatchWorker::BatchWorker(QObject* parent) : QObject(parent), thread_([this] { Work(); }) {}

BatchWorker::~BatchWorker() {
  {
    const std::lock_guard lock(mutex_);
    // The flag is set under the lock so the waiting predicate in Work sees it; jobs already queued
    // still run, because Work returns only once the queue is empty.
    closing_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void BatchWorker::Tell(std::function<void()> call) {
  QMetaObject::invokeMethod(this, std::move(call), Qt::AutoConnection);
}

void BatchWorker::Finish() {
  std::unique_lock lock(mutex_);
  // Returns once the queue is empty and no job is running; the queued Tell calls those jobs made
  // reach the window only when its event loop runs again.
  drained_.wait(lock, [this] { return jobs_.empty() && !working_; });
}

void BatchWorker::Post(std::function<void()> job) {
  {
    const std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void BatchWorker::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return closing_ || !jobs_.empty(); });
    if (jobs_.empty()) return;  // closing, with nothing left to do
    std::function<void()> job = std::move(jobs_.front());
    jobs_.pop_front();
    working_ = true;
    // The lock is dropped while the job runs so that Post and Finish can take it in the meantime.
    lock.unlock();
    job();
    lock.lock();
    working_ = false;
    // Finish's waiters are woken only when nothing is left, since working_ is false again by now.
    if (jobs_.empty()) drained_.notify_all();
  }
}

}  // namespace oribi2::ui
