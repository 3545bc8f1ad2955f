// SPDX-License-Identifier: GPL-3.0-or-later
#include "exports/text_file_writer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "decoding/file_error.h"
#include "platform/interrupt_cleanup.h"
#include "support/test_support.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace oribi2 {
namespace {

namespace fs = std::filesystem;
using oribi2::testing::ReadFile;
using oribi2::testing::TempDir;
using oribi2::testing::WriteFile;

class TextFileWriterTest : public ::testing::Test {
 protected:
  // Names in the folder other than `except`.
  std::vector<std::string> Others(const std::string& except) const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_.path())) {
      if (e.path().filename() != except) names.push_back(e.path().filename().string());
    }
    return names;
  }

  TempDir dir_;
  fs::path target_ = dir_ / "pass.csv";
  fs::path source_ = dir_ / "pass.kss";
  BatchLogs logs_{{source_}};
};

TEST_F(TextFileWriterTest, TargetChangesOnlyAtCommit) {
  WriteFile(target_, std::string("old\r\n"));
  std::string expected;
  {
    TextFileWriter out(target_, logs_);
    // More than one block, so some lines reach the disk before Commit.
    for (int i = 0; i < 3000; ++i) {
      const std::string line = std::to_string(i) + std::string(60, 'v');
      out.WriteLine(line);
      expected += line + "\r\n";
    }
    EXPECT_EQ(ReadFile(target_), "old\r\n");

    EXPECT_TRUE(out.Commit().ok());
    EXPECT_TRUE(out.ok());
  }
  EXPECT_EQ(ReadFile(target_), expected);
  EXPECT_TRUE(Others("pass.csv").empty());
}

// A name as long as the system allows is written like any other. On Windows that is the
// whole path, MAX_PATH less its end; the temporary name beside it is longer still.
TEST_F(TextFileWriterTest, LongestFileName) {
#ifdef _WIN32
  const std::size_t room = 259 - dir_.path().native().size() - 1 - 4;
  const fs::path target = dir_ / (std::string(room, 'p') + ".csv");
  ASSERT_EQ(target.native().size(), 259u);
#else
  const fs::path target = dir_ / (std::string(251, 'p') + ".csv");
#endif
  {
    TextFileWriter out(target, logs_);
    out.WriteLine("line");
    EXPECT_TRUE(out.Commit().ok()) << out.Error().message();
  }
  EXPECT_EQ(ReadFile(target), "line\r\n");
}

TEST_F(TextFileWriterTest, WriterDroppedWithoutCommitLeavesNothing) {
  WriteFile(target_, std::string("old\r\n"));
  {
    TextFileWriter out(target_, logs_);
    out.WriteLine(std::string(100000, 'n'));
  }
  EXPECT_EQ(ReadFile(target_), "old\r\n");
  EXPECT_TRUE(Others("pass.csv").empty());
}

TEST_F(TextFileWriterTest, FailedRenameKeepsTheEarlierFile) {
  WriteFile(target_, std::string("old\r\n"));
  {
    TextFileWriter out(target_, logs_);
    out.WriteLine("new");
    // The temporary file vanishes before it can be moved into place.
    for (const std::string& name : Others("pass.csv")) fs::remove(dir_ / name);

    EXPECT_FALSE(out.Commit().ok());
    EXPECT_EQ(out.Error().message(), "No such file or directory");
  }
  EXPECT_EQ(ReadFile(target_), "old\r\n");
}

TEST_F(TextFileWriterTest, TargetTakenByAFolder) {
  fs::create_directory(target_);
  WriteFile(target_ / "keep", std::string("x"));
  {
    TextFileWriter out(target_, logs_);
    out.WriteLine("new");

    EXPECT_FALSE(out.Commit().ok());
    EXPECT_TRUE(out.Error());
  }
  EXPECT_EQ(ReadFile(target_ / "keep"), "x");
  EXPECT_TRUE(Others("pass.csv").empty()) << "no temporary file left behind";
}

#ifndef _WIN32
// A pipe (or a device: /dev/null, when the tool runs as root) keeps its name and its kind.
TEST_F(TextFileWriterTest, TargetThatIsNoFileIsRefused) {
  ASSERT_EQ(mkfifo(target_.c_str(), 0600), 0);
  {
    TextFileWriter out(target_, logs_);
    EXPECT_FALSE(out.ok());
    EXPECT_EQ(out.Error().message(), "not a regular file");
    out.WriteLine("new");
    EXPECT_FALSE(out.Commit().ok());
  }
  EXPECT_TRUE(fs::is_fifo(target_));
  EXPECT_TRUE(Others("pass.csv").empty()) << "no temporary file left behind";
}
#endif

TEST_F(TextFileWriterTest, MissingFolder) {
  TextFileWriter out(dir_ / "gone" / "pass.csv", logs_);
  EXPECT_FALSE(out.ok());
  EXPECT_EQ(out.Error().message(), "No such file or directory");
  out.WriteLine("new");
  EXPECT_FALSE(out.Commit().ok());
  EXPECT_FALSE(fs::exists(dir_ / "gone"));
}

TEST_F(TextFileWriterTest, RefusesToReplaceItsSource) {
  WriteFile(target_, std::string("log"));
  // The same file however its path is spelled.
  for (const fs::path& source : {target_, dir_ / "sub" / ".." / "pass.csv"}) {
    SCOPED_TRACE(source.string());
    fs::create_directories(dir_ / "sub");
    {
      TextFileWriter out(target_, BatchLogs({source}));
      out.WriteLine("table");
      EXPECT_FALSE(out.Commit().ok());
      EXPECT_EQ(out.Error(), FileError::kIsBatchLog);
    }
    EXPECT_EQ(ReadFile(target_), "log");
  }
}

TEST_F(TextFileWriterTest, TemporaryFileIsNamedAfterItsTarget) {
  TextFileWriter out(target_, logs_);
  const std::string name = out.TempPath().filename().string();
  EXPECT_EQ(out.TempPath().parent_path(), dir_.path());
  // ".pass.csv.", six letters or digits, ".tmp"
  ASSERT_EQ(name.size(), 20u) << name;
  EXPECT_EQ(name.substr(0, 10), ".pass.csv.");
  EXPECT_EQ(name.substr(16), ".tmp");
  EXPECT_EQ(Others("pass.csv"), std::vector<std::string>{name});
}

#ifdef _WIN32
// Windows has no modes; a new file takes its folder's access rules, and the read-only
// attribute forbids the replace: such a file is kept whole, and no temporary file stays.
TEST_F(TextFileWriterTest, ReadOnlyFileIsKeptWhole) {
  WriteFile(target_, std::string("old\r\n"));
  fs::permissions(target_, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  {
    TextFileWriter out(target_, logs_);
    out.WriteLine("new");
    EXPECT_FALSE(out.Commit().ok());
    EXPECT_EQ(out.Error(), std::errc::permission_denied) << out.Error().message();
  }
  EXPECT_EQ(ReadFile(target_), "old\r\n");
  EXPECT_TRUE(Others("pass.csv").empty());
  fs::permissions(target_, fs::perms::owner_write, fs::perm_options::add);
}
#else
// The replacing file has the replaced one's permissions, and has them from its first moment,
// so a private table is never readable by others while it is written.
TEST_F(TextFileWriterTest, ReplacedFileKeepsItsPermissions) {
  const mode_t old_umask = umask(022);
  for (const fs::perms mode :
       {fs::perms::owner_read | fs::perms::owner_write,
        fs::perms::owner_read | fs::perms::group_read,
        fs::perms::owner_all | fs::perms::group_all | fs::perms::others_read}) {
    WriteFile(target_, std::string("old\r\n"));
    fs::permissions(target_, mode);
    {
      TextFileWriter out(target_, logs_);
      EXPECT_EQ(fs::status(out.TempPath()).permissions(), mode);
      out.WriteLine("new");
      EXPECT_TRUE(out.Commit().ok()) << out.Error().message();
    }
    EXPECT_EQ(fs::status(target_).permissions(), mode);
    EXPECT_EQ(ReadFile(target_), "new\r\n");
    fs::permissions(target_, fs::perms::owner_read | fs::perms::owner_write);
  }
  umask(old_umask);
}
#endif

#ifdef _WIN32
int g_signal_at_creation = 0;
void RaiseAtCreation() { std::raise(g_signal_at_creation); }

// Ctrl+C (SIGINT), Ctrl+Break (SIGBREAK) or SIGTERM, as the file is made or while it is
// written and still open: the program ends, and neither the target nor the temporary file is
// left. Each case runs in a child process of its own; the folder is handed to it by name.
TEST_F(TextFileWriterTest, InterruptionRemovesTheTemporaryFile) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  if (std::getenv("ORIBI2_INTERRUPTED_DIR") == nullptr) {
    _putenv_s("ORIBI2_INTERRUPTED_DIR", dir_.path().string().c_str());
  }
  const fs::path dir = std::getenv("ORIBI2_INTERRUPTED_DIR");
  for (const bool at_creation : {true, false}) {
    for (const int signal_number : {SIGINT, SIGBREAK, SIGTERM}) {
      SCOPED_TRACE(std::to_string(signal_number) +
                   (at_creation ? " as the file is made" : " while it is written"));
      EXPECT_EXIT(
          {
            InstallInterruptCleanup();
            g_signal_at_creation = signal_number;
            if (at_creation) SetTempCreatedHookForTesting(RaiseAtCreation);
            TextFileWriter out(dir / "pass.csv", logs_);
            for (int i = 0; i < 20000; ++i) out.WriteLine(std::string(80, 'w'));
            std::raise(signal_number);
            std::exit(0);
          },
          [](int status) { return status != 0; }, "");
      std::vector<std::string> left;
      for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
      EXPECT_TRUE(left.empty()) << left.front();
    }
  }
}
#else
int g_signal_at_creation = 0;
void RaiseAtCreation() { raise(g_signal_at_creation); }

// An interruption by any signal that ends a program from outside, at the moment the temporary
// file has just been made or while it is written, leaves neither the target nor the temporary
// file, and the program ends as the signal ends it.
TEST_F(TextFileWriterTest, InterruptionRemovesTheTemporaryFile) {
  for (const bool at_creation : {true, false}) {
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
      SCOPED_TRACE(std::string(strsignal(signal_number)) +
                   (at_creation ? " as the file is made" : " while it is written"));
      int ready[2];
      ASSERT_EQ(pipe(ready), 0);
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        const rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        alarm(30);  // a signal never handled fails the test instead of hanging it
        InstallInterruptCleanup();
        g_signal_at_creation = signal_number;
        if (at_creation) SetTempCreatedHookForTesting(RaiseAtCreation);
        TextFileWriter out(target_, logs_);
        for (int i = 0; i < 20000; ++i) out.WriteLine(std::string(80, 'w'));
        const char byte = out.ok() ? 1 : 0;
        if (write(ready[1], &byte, 1) != 1) _exit(3);
        // sleep() rather than pause(): ThreadSanitizer delivers a signal only inside a call it
        // watches, and it does not watch pause().
        for (;;) sleep(1);
      }
      close(ready[1]);
      if (!at_creation) {
        char byte = 0;
        ASSERT_EQ(read(ready[0], &byte, 1), 1);
        EXPECT_EQ(byte, 1);
        EXPECT_EQ(Others("").size(), 1u) << "the temporary file while it is written";
        kill(child, signal_number);
      }
      close(ready[0]);
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFSIGNALED(status));
      EXPECT_EQ(WTERMSIG(status), signal_number);
      EXPECT_TRUE(Others("").empty());
      for (const std::string& name : Others("")) fs::remove(dir_ / name);
    }
  }
}
#endif

}  // namespace
}  // namespace oribi2
