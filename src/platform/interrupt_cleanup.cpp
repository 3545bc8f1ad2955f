// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/interrupt_cleanup.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <thread>

#ifdef _WIN32
#include <stdio.h>
#else
#include <pthread.h>
#include <unistd.h>
#endif

namespace oribi2 {
namespace {

using Char = std::filesystem::path::value_type;

constexpr int kSlots = 8;
constexpr std::size_t kPathRoom = 4096;

// What the handler reads: plain arrays and flags, no allocation, no locks. A slot's path is
// written completely before its flag is set, and the flag is cleared before it is written
// again.
Char g_paths[kSlots][kPathRoom];
volatile std::sig_atomic_t g_used[kSlots];
// Threads between making a temporary file and registering it, and whether the cleanup has
// begun. Each side writes its own and then reads the other's, so either the cleanup waits for
// the file to be registered or the file is never made.
std::atomic<int> g_holding{0};
std::atomic<int> g_ending{0};
static_assert(std::atomic<int>::is_always_lock_free, "read in a signal handler");

#ifdef _WIN32
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGBREAK};
#else
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

sigset_t CleanupSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int s : kSignals) sigaddset(&set, s);
  return set;
}
#endif

void RemoveAll() {
  for (int i = 0; i < kSlots; ++i) {
    if (g_used[i] == 0) continue;
#ifdef _WIN32
    _wunlink(g_paths[i]);
#else
    unlink(g_paths[i]);
#endif
  }
}

// A file being made on another thread is registered in a moment; this thread cannot be the
// one making it, since the signals wait there meanwhile.
void RemoveAllOnceHeldFilesAreRegistered() {
  g_ending.store(1);
  while (g_holding.load() != 0) {
  }
  RemoveAll();
}

#ifdef _WIN32
// Windows cannot hold signals back: one raised on a thread that is making a file is noted and
// raised again once the file is registered. Ctrl+C and Ctrl+Break come on a thread of their
// own, which waits for the file instead.
thread_local int t_holding = 0;
volatile std::sig_atomic_t g_held_signal = 0;
#endif

extern "C" void OnInterrupt(int signal_number) {
#ifdef _WIN32
  if (t_holding != 0) {
    g_held_signal = signal_number;
    // The library set the signal back to its default before calling here.
    std::signal(signal_number, OnInterrupt);
    return;
  }
#endif
  RemoveAllOnceHeldFilesAreRegistered();
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

void Install(int signal_number) {
#ifdef _WIN32
  if (std::signal(signal_number, OnInterrupt) == SIG_IGN) std::signal(signal_number, SIG_IGN);
#else
  struct sigaction old {};
  if (sigaction(signal_number, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  // The other signals wait while one is being handled, so the files are removed once.
  action.sa_mask = CleanupSignals();
  sigaction(signal_number, &action, nullptr);
#endif
}

}  // namespace

void InstallInterruptCleanup() {
  for (const int s : kSignals) Install(s);
}

void EndWithCleanup(int status) {
  RemoveAllOnceHeldFilesAreRegistered();
  std::_Exit(status);
}

InterruptionsHeld::InterruptionsHeld() {
#ifndef _WIN32
  const sigset_t held = CleanupSignals();
  pthread_sigmask(SIG_BLOCK, &held, &old_mask_);
#endif
#ifdef _WIN32
  ++t_holding;
#endif
  g_holding.fetch_add(1);
  if (g_ending.load() != 0) {
    // The program is ending on another thread; a file made now could be missed.
    g_holding.fetch_sub(1);
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
  }
}

InterruptionsHeld::~InterruptionsHeld() {
  g_holding.fetch_sub(1);
#ifdef _WIN32
  if (--t_holding == 0 && g_held_signal != 0) {
    const int held = g_held_signal;
    g_held_signal = 0;
    std::raise(held);
  }
#else
  // A signal that came meanwhile is handled here, with the file registered.
  pthread_sigmask(SIG_SETMASK, &old_mask_, nullptr);
#endif
}

InterruptCleanup::InterruptCleanup(const std::filesystem::path& temp) {
  const auto& name = temp.native();
  if (name.size() >= kPathRoom) return;
  for (int i = 0; i < kSlots; ++i) {
    if (g_used[i] != 0) continue;
    name.copy(g_paths[i], name.size());
    g_paths[i][name.size()] = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    g_used[i] = 1;
    slot_ = i;
    return;
  }
}

InterruptCleanup::~InterruptCleanup() {
  if (slot_ >= 0) g_used[slot_] = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

}  // namespace oribi2
