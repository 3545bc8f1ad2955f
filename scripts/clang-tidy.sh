#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the checks of .clang-tidy over the project's own sources (src/, not the tests), two files
# at a time, from the compilation database of a build of the default preset; a finding fails.
# Usage: scripts/clang-tidy.sh [BUILD_DIR]   (default build, built first: Qt's generated code)
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
[ -f "$build/compile_commands.json" ] || {
  echo "clang-tidy: no $build/compile_commands.json; configure with cmake --preset default" >&2
  exit 2
}
run-clang-tidy-14 -p "$build" -j2 -quiet "^$(pwd)/src/.*\.cpp\$"
