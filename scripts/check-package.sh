#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package in BUILD_DIR and judges it as Debian judges packages: lintian at
# every level (pedantic and informational tags included) finds nothing, with no override, and
# hardening-check confirms every program's hardening (PIE, stack protector, fortified calls,
# read-only relocations, immediate binding).
# Usage: scripts/check-package.sh [BUILD_DIR]   (default build; needs lintian and devscripts)
set -eu
cd "${1:-build}"
rm -f oribi2_*.deb
cpack -G DEB >/dev/null
deb=$(ls oribi2_*.deb)
lintian --info --display-experimental --pedantic --show-overrides --fail-on error,warning,info,pedantic "$deb"
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
# Not control-flow protection: Debian 12's C start files (crt1.o) carry no CET marking, so no
# program linked on it is marked, whatever it was compiled with.
hardening-check --nocfprotection "$unpacked"/usr/bin/*
echo "$deb: no lintian tag, every program hardened"
