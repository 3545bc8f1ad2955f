#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages this project needs; only the missing ones. direwolf is the
# software TNC of the live-reception tests.
# Usage: scripts/install-deps.sh [--no-gui]
set -eu
pkgs="g++ clang-14 libfuzzer-14-dev make cmake pkg-config libgtest-dev libgmock-dev libbenchmark-dev libtomlplusplus-dev libasio-dev time locales direwolf"
if [ "${1:-}" != "--no-gui" ]; then
  pkgs="$pkgs qt6-base-dev qt6-charts-dev qt6-svg-dev qt6-serialport-dev libqt6opengl6-dev libgl-dev fonts-dejavu-core fonts-dejavu-extra fontconfig xvfb xauth"
fi
missing=""
for p in $pkgs; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
# The tests compare every output in a German locale too.
german_locale() {
  locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$' || $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8
}
if [ -z "$missing" ]; then
  german_locale
  exit 0
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $missing
german_locale
