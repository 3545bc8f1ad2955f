#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the fuzz target for a while, starting from the seed corpus in fuzz/corpus.
# Usage: scripts/fuzz.sh BUILD_DIR [SECONDS]
# BUILD_DIR is configured with clang and -DORIBI2_BUILD_FUZZ=ON. New inputs go to
# BUILD_DIR/fuzz-corpus (kept between runs), a failing input to BUILD_DIR/fuzz-artifacts.
set -eu
cd "$(dirname "$0")/.."
build=$1
seconds=${2:-60}
cmake --build "$build" -j2 --target oribi2_decode_fuzzer
mkdir -p "$build/fuzz-corpus" "$build/fuzz-artifacts"
"$build/fuzz/oribi2_decode_fuzzer" -max_total_time="$seconds" -max_len=8192 \
  -print_final_stats=1 -artifact_prefix="$build/fuzz-artifacts/" \
  "$build/fuzz-corpus" fuzz/corpus
