#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages this project needs, only the missing ones, with apt-get (as root,
# or through sudo).
# Usage: scripts/install-deps.sh [--no-gui] [--tests]
#   (none)     what building, running and packaging the programs needs: the compiler, CMake,
#              Qt 6, toml++, Asio and libcurl, and file and dpkg-dev for cpack's Debian package
#   --no-gui   without Qt and the fonts: the core and the batch tool only
#   --tests    also what the tests, the benchmarks and CI need (see below)
set -eu
gui=yes
tests=no
for arg in "$@"; do
  case $arg in
    --no-gui) gui=no ;;
    --tests) tests=yes ;;
    *) echo "usage: scripts/install-deps.sh [--no-gui] [--tests]" >&2; exit 2 ;;
  esac
done

pkgs="g++ make cmake pkg-config libtomlplusplus-dev libasio-dev libcurl4-openssl-dev file dpkg-dev"
if [ $gui = yes ]; then
  pkgs="$pkgs qt6-base-dev qt6-charts-dev qt6-svg-dev qt6-serialport-dev libqt6opengl6-dev"
  pkgs="$pkgs libgl-dev fonts-dejavu-core fonts-dejavu-extra fontconfig"
fi
if [ $tests = yes ]; then
  # GoogleTest and Google Benchmark; clang 14 with libFuzzer and its sanitizers; direwolf, the
  # software TNC of the live-reception tests; the locales (a German one is made below); the
  # lintian and hardening-check (devscripts) checks of the package; clang-tidy; GNU time for
  # the benchmarks; Xvfb to try the window without a display; Python and openssl for the
  # sharing tests' SiDS server over HTTP and HTTPS. The Windows toolchain and Wine come with
  # scripts/windows-tests.sh.
  pkgs="$pkgs libgtest-dev libgmock-dev libbenchmark-dev clang-14 libfuzzer-14-dev clang-tidy-14"
  pkgs="$pkgs direwolf locales lintian devscripts time xvfb xauth python3 openssl"
fi

missing=""
for p in $pkgs; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
if [ -n "$missing" ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  # shellcheck disable=SC2086
  $SUDO apt-get install -y -qq --no-install-recommends $missing
fi
# The tests compare every output in a German locale too.
if [ $tests = yes ]; then
  locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$' || $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
