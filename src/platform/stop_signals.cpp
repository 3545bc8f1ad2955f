// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/stop_signals.h"

#include <csignal>

namespace oribi2 {
namespace {

volatile std::sig_atomic_t g_stop = 0;
extern "C" void OnStopSignal(int) { g_stop = 1; }

}  // namespace

#ifdef _WIN32
struct StopSignals::Saved {
  void (*old_int)(int) = nullptr;
  void (*old_term)(int) = nullptr;
};

StopSignals::StopSignals() : saved_(std::make_unique<Saved>()) {
  g_stop = 0;
  saved_->old_int = std::signal(SIGINT, OnStopSignal);
  saved_->old_term = std::signal(SIGTERM, OnStopSignal);
}

StopSignals::~StopSignals() {
  std::signal(SIGINT, saved_->old_int);
  std::signal(SIGTERM, saved_->old_term);
}
#else
namespace {
constexpr int kSignals[2] = {SIGINT, SIGTERM};
}  // namespace

struct StopSignals::Saved {
  struct sigaction old[2] {};
};

StopSignals::StopSignals() : saved_(std::make_unique<Saved>()) {
  g_stop = 0;
  struct sigaction stop {};
  stop.sa_handler = OnStopSignal;
  sigemptyset(&stop.sa_mask);
  stop.sa_flags = 0;  // no restart: a waiting poll() returns at once
  for (int i = 0; i < 2; ++i) {
    sigaction(kSignals[i], nullptr, &saved_->old[i]);
    if (saved_->old[i].sa_handler != SIG_IGN) sigaction(kSignals[i], &stop, nullptr);
  }
}

StopSignals::~StopSignals() {
  for (int i = 0; i < 2; ++i) sigaction(kSignals[i], &saved_->old[i], nullptr);
}
#endif

bool StopSignals::Asked() const { return g_stop != 0; }

}  // namespace oribi2
