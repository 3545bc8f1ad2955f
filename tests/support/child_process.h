// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A real program run by a test as a user runs it (POSIX only): its outputs in files, its standard
// input as the test chooses, ended by the test.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace oribi2::testing {

using namespace std::chrono_literals;

class Child {
 public:
  // Standard input: /dev/null, a pipe the test writes to, closed, or a descriptor of the test's.
  enum class Input { kNull, kPipe, kClosed, kDescriptor };

  Child(const std::vector<std::string>& argv, const std::filesystem::path& out,
        const std::filesystem::path& err, Input input = Input::kNull, int input_fd = -1) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int pipe_fds[2] = {-1, -1};
    switch (input) {
      case Input::kNull:
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        break;
      case Input::kPipe:
        EXPECT_EQ(pipe2(pipe_fds, O_CLOEXEC), 0);
        posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], 0);
        break;
      case Input::kClosed:
        posix_spawn_file_actions_addclose(&actions, 0);
        break;
      case Input::kDescriptor:
        posix_spawn_file_actions_adddup2(&actions, input_fd, 0);
        break;
    }
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    EXPECT_EQ(posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ), 0)
        << argv[0];
    posix_spawn_file_actions_destroy(&actions);
    if (input == Input::kPipe) {
      close(pipe_fds[0]);
      stdin_ = pipe_fds[1];
    }
  }
  ~Child() {
    CloseStdin();
    if (pid_ > 0 && !waited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  void Write(const std::string& bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
      const ssize_t n = write(stdin_, bytes.data() + done, bytes.size() - done);
      ASSERT_GT(n, 0);
      done += static_cast<std::size_t>(n);
    }
  }
  void CloseStdin() {
    if (stdin_ >= 0) close(stdin_);
    stdin_ = -1;
  }
  void Signal(int sig) { kill(pid_, sig); }
  // Whether the child has ended, without waiting.
  bool Ended() {
    if (waited_) return true;
    if (waitpid(pid_, &status_, WNOHANG) != pid_) return false;
    waited_ = true;
    return true;
  }
  // The exit status, or -1 when the child did not exit normally within `limit`.
  int Wait(std::chrono::milliseconds limit = 20s) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!Ended()) {
      if (std::chrono::steady_clock::now() >= until) return -1;
      std::this_thread::sleep_for(20ms);
    }
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
  }

 private:
  pid_t pid_ = -1;
  int stdin_ = -1;
  int status_ = 0;
  bool waited_ = false;
};

// Waits until `done` holds, at most `limit`.
template <typename Done>
bool WaitFor(Done done, std::chrono::milliseconds limit = 30s) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

inline int CountLines(const std::filesystem::path& file, const std::string& prefix) {
  std::ifstream in(file);
  int n = 0;
  for (std::string line; std::getline(in, line);) n += line.rfind(prefix, 0) == 0;
  return n;
}

inline bool Contains(const std::filesystem::path& file, const std::string& text) {
  return ReadFile(file).find(text) != std::string::npos;
}

}  // namespace oribi2::testing
