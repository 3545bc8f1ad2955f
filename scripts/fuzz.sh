#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the fuzz targets for a while, each from its seed corpus: the decoder (fuzz/corpus) for
# three quarters of the time, the limits reader (fuzz/limits-corpus) for the rest.
# Usage: scripts/fuzz.sh BUILD_DIR [SECONDS]
# BUILD_DIR is configured with clang and -DORIBI2_BUILD_FUZZ=ON. New inputs go to
# BUILD_DIR/fuzz-corpus and BUILD_DIR/limits-fuzz-corpus (kept between runs), a failing input
# to BUILD_DIR/fuzz-artifacts.
set -eu
cd "$(dirname "$0")/.."
build=$1
seconds=${2:-60}
limits_seconds=$((seconds / 4))
cmake --build "$build" -j2 --target oribi2_decode_fuzzer oribi2_limits_fuzzer
mkdir -p "$build/fuzz-corpus" "$build/limits-fuzz-corpus" "$build/fuzz-artifacts"
"$build/fuzz/oribi2_decode_fuzzer" -max_total_time="$((seconds - limits_seconds))" \
  -max_len=8192 -print_final_stats=1 -artifact_prefix="$build/fuzz-artifacts/" \
  "$build/fuzz-corpus" fuzz/corpus
"$build/fuzz/oribi2_limits_fuzzer" -max_total_time="$limits_seconds" -max_len=4096 \
  -print_final_stats=1 -artifact_prefix="$build/fuzz-artifacts/limits-" \
  "$build/limits-fuzz-corpus" fuzz/limits-corpus
