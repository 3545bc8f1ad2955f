// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/stop_signals.h"

#include <array>
#include <csignal>
#include <cstddef>

namespace oribi2 {
namespace {

// Set by the handler and read by Asked and the destructor; a volatile sig_atomic_t is the one kind
// of object the C standard lets a signal handler write.
volatile std::sig_atomic_t g_stop = 0;
// Only sets the flag, so the waiting code learns of the stop when it next checks Asked.
extern "C" void OnStopSignal(int signal_number) {
  g_stop = 1;
#ifdef _WIN32
  // The library set the signal back to its default before calling here.
  std::signal(signal_number, OnStopSignal);
#else
  (void)signal_number;
#endif
}

#ifdef _WIN32
constexpr std::array<int, 3> kSignals = {SIGINT, SIGTERM, SIGBREAK};
#else
constexpr std::array<int, 4> kSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
#endif

}  // namespace

struct StopSignals::Saved {
#ifdef _WIN32
  std::array<void (*)(int), kSignals.size()> old{};
#else
  std::array<struct sigaction, kSignals.size()> old{};
#endif
};

// Clears the flag, so Asked reports only signals since this object was made; a signal found
// ignored stays ignored: on Windows SIG_IGN is put back after the swap, on POSIX the old action is
// read first and the stop handler goes in only when it is not SIG_IGN.
StopSignals::StopSignals() : saved_(std::make_unique<Saved>()) {
  g_stop = 0;
  for (std::size_t i = 0; i < kSignals.size(); ++i) {
#ifdef _WIN32
    saved_->old[i] = std::signal(kSignals[i], OnStopSignal);
    if (saved_->old[i] == SIG_IGN) std::signal(kSignals[i], SIG_IGN);
#else
    struct sigaction stop {};
    stop.sa_handler = OnStopSignal;
    sigemptyset(&stop.sa_mask);
    stop.sa_flags = 0;  // no restart: a waiting poll() returns at once
    sigaction(kSignals[i], nullptr, &saved_->old[i]);
    if (saved_->old[i].sa_handler != SIG_IGN) sigaction(kSignals[i], &stop, nullptr);
#endif
  }
}

// After a stop each signal is set to SIG_IGN instead of restored, so a repeat cannot end the
// program while it finishes; with no stop each saved action comes back.
StopSignals::~StopSignals() {
  for (std::size_t i = 0; i < kSignals.size(); ++i) {
#ifdef _WIN32
    std::signal(kSignals[i], g_stop != 0 ? SIG_IGN : saved_->old[i]);
#else
    if (g_stop != 0) {
      signal(kSignals[i], SIG_IGN);
    } else {
      sigaction(kSignals[i], &saved_->old[i], nullptr);
    }
#endif
  }
}

bool StopSignals::Asked() const { return g_stop != 0; }

}  // namespace oribi2
