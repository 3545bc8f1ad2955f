#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-compiles the core, the batch tool and their tests for 64-bit Windows with Debian's
# MinGW-w64 and runs the tests under wine64.
# Usage: scripts/windows-tests.sh [BUILD_DIR]   (default build-windows)
set -eu
cd "$(dirname "$0")/.."
build=${1:-build-windows}
pkgs="g++-mingw-w64-x86-64-posix wine64 googletest libtomlplusplus-dev libasio-dev cmake make"
missing=""
for p in $pkgs; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  # shellcheck disable=SC2086
  $SUDO apt-get install -y -qq --no-install-recommends $missing
fi
# A prefix of its own, set up on first use; a wineserver kept running for the whole build, so
# that a test program's end is not held up by a server that starts and stops with it.
WINEPREFIX=${WINEPREFIX:-$(pwd)/$build/wineprefix}
WINEDEBUG=-all
export WINEPREFIX WINEDEBUG
mkdir -p "$WINEPREFIX"
# (A server already running for this prefix, say from an earlier run, serves as well.)
/usr/lib/wine/wineserver -p 2>/dev/null || true
trap '/usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT
# The prefix's services start with the first program and keep its output open: started here,
# on their own, so that no test program's output stays open after the program has ended.
/usr/lib/wine/wine64 wineboot </dev/null >/dev/null 2>&1
# The windows preset of CMakePresets.json, in the folder asked for.
cmake --preset windows -B "$build"
cmake --build "$build" -j2
# Once in about ten runs a receiving test's process stopped under wine64 with wine's debugger
# attached and waiting; it did not recur in repeated runs of that test. A test that hangs is
# stopped after 3 minutes, and a failed test runs once more, so such a stop cannot hold up CI;
# a test that fails twice still fails.
ctest --test-dir "$build" --output-on-failure -j2 --timeout 180 --repeat until-pass:2
