// SPDX-License-Identifier: GPL-3.0-or-later
#include "exports/output_path.h"

#include <gtest/gtest.h>

#include <string>

namespace oribi2 {
namespace {

// The case is an input path, the suffix constant to apply, and the expected output path.
struct PathCase {
  std::string input;
  std::string_view suffix;
  std::string expected;
};

// Only the file name is cut, at its first "." that is not its first character.
TEST(DerivedOutputPathTest, CutsTheFileNameOnly) {
  // "a.b.kss" is cut at its first dot and becomes "a.csv". The leading dot of ".hidden" does not
  // count, so the suffix is appended whole. Dots in folder names are left alone. "pass.csv" with
  // the table suffix comes back unchanged, so an output can share its log's path.
  const PathCase cases[] = {
      {"a.b.kss", kTableSuffix, "a.csv"},
      {"pass.1/log.kss", kTableSuffix, "pass.1/log.csv"},
      {"/home/op/.logs/pass.kss", kTableSuffix, "/home/op/.logs/pass.csv"},
      {"./pass.kss", kTableSuffix, "./pass.csv"},
      {".hidden", kTableSuffix, ".hidden.csv"},
      {".hidden.kss", kTableSuffix, ".hidden.csv"},
      {"log", kTableSuffix, "log.csv"},
      {"data.old/pass1.kss", kReportSuffix, "data.old/pass1.tlm"},
      {"/logs/pass1.kss", kMagSuffix, "/logs/pass1_mag.csv"},
      {"pass.csv", kTableSuffix, "pass.csv"},
#ifdef _WIN32
      {"D:\\passes\\pass.1\\log.kss", kTableSuffix, "D:\\passes\\pass.1\\log.csv"},
      {"D:/passes\\pass.1/log.kss", kMagSuffix, "D:/passes\\pass.1/log_mag.csv"},
#endif
  };
  for (const PathCase& c : cases) {
    // The two are compared as paths, not as strings.
    EXPECT_EQ(DerivedOutputPath(c.input, c.suffix), std::filesystem::path(c.expected))
        << c.input << " with " << c.suffix;
  }
}

}  // namespace
}  // namespace oribi2
