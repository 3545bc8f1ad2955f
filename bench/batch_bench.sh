#!/bin/sh
# Times oribi2-batch end to end (decode and table) on a generated log of many beacons.
# Usage: bench/batch_bench.sh [BUILD_DIR] [BEACONS]
set -eu
build=${1:-build}
beacons=${2:-1000000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/tools/loggen/oribi2-loggen" --beacons "$beacons" --seed 7 --out "$work/pass.kss" >/dev/null
bytes=$(wc -c <"$work/pass.kss")
for run in 1 2 3 4 5; do
  /usr/bin/time -f "%e %M" -a -o "$work/times" "$build/src/cli/oribi2-batch" "$work/pass.kss" >/dev/null
done
sort -n "$work/times" | head -n 1 | awk -v n="$beacons" -v b="$bytes" '{
  printf "beacons: %d, log: %d bytes, best of 5: %.2f s\n", n, b, $1
  printf "beacons/s: %.0f\nMB/s: %.1f\n", n / $1, b / 1e6 / $1
  printf "peak memory: %d KB, %.0f bytes per record\n", $2, $2 * 1024 / n }'
