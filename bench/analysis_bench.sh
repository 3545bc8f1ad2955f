#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# oribi2-batch --no-tables --export over one generated log of many beacons, side by side with
# its durable I/O floor: reading the same log, writing as many bytes as the analysis table with
# head -c and flushing them to disk with sync. Three runs of each, taken in turns; prints the
# medians, their ratio, the speed and the peak memory per record.
# With LOGS above 0, it then times the same number of beacons cut into LOGS logs against the one
# log (best of 3 each): the cost per beacon should not grow with the logs.
# Usage: bench/analysis_bench.sh [BUILD_DIR] [BEACONS] [LOGS]
set -eu
build=${1:-build}
beacons=${2:-1000000}
logs=${3:-0}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
gen="$build/tools/loggen/oribi2-loggen"
batch="$build/src/cli/oribi2-batch"

"$gen" --beacons "$beacons" --seed 7 --timestamps --other-stations --out "$work/one.kss" >/dev/null
log_bytes=$(wc -c <"$work/one.kss")
"$batch" --no-tables --export "$work/one.csv" "$work/one.kss" >/dev/null  # warms the page cache
table_bytes=$(wc -c <"$work/one.csv")

now() { date +%s%N; }
for run in 1 2 3; do
  start=$(now)
  /usr/bin/time -f "%M" -a -o "$work/rss" "$batch" --no-tables --export "$work/one.csv" \
    "$work/one.kss" >/dev/null
  echo $(($(now) - start)) >>"$work/batch"
  start=$(now)
  cat "$work/one.kss" >/dev/null
  head -c "$table_bytes" /dev/zero >"$work/floor.csv"
  sync "$work/floor.csv"
  echo $(($(now) - start)) >>"$work/floor"
done

median() { sort -n "$1" | sed -n 2p; }
awk -v n="$beacons" -v lb="$log_bytes" -v tb="$table_bytes" -v b="$(median "$work/batch")" \
  -v f="$(median "$work/floor")" -v rss="$(median "$work/rss")" 'BEGIN {
  b /= 1e9; f /= 1e9
  printf "beacons: %d, log: %d bytes, analysis table: %d bytes\n", n, lb, tb
  printf "batch tool --export, median of 3: %.3f s, %.0f beacons/s\n", b, n / b
  printf "durable I/O floor, median of 3:  %.3f s, %.0f beacons/s\n", f, n / f
  printf "ratio to the floor: %.2f\n", b / f
  printf "peak memory: %d KB, %.0f bytes per record\n", rss, rss * 1024 / n }'

[ "$logs" -gt 0 ] || exit 0
per_log=$((beacons / logs))
mkdir "$work/many"
i=0
while [ "$i" -lt "$logs" ]; do
  "$gen" --beacons "$per_log" --seed "$i" --timestamps --other-stations \
    --start-ms $((1710498060000 + i * per_log * 10000)) --out "$work/many/pass$i.kss" >/dev/null
  i=$((i + 1))
done
# Best of three, each: seconds.
best() {
  : >"$work/times"
  for run in 1 2 3; do
    /usr/bin/time -f "%e" -a -o "$work/times" "$@" >/dev/null
  done
  sort -n "$work/times" | head -n 1
}
many=$(best "$batch" --no-tables --export "$work/many.csv" "$work"/many/*.kss)
one=$(best "$batch" --no-tables --export "$work/one.csv" "$work/one.kss")
echo "$many" "$one" | awk -v l="$logs" -v p="$per_log" '{
  printf "%d logs of %d beacons, best of 3: %.2f s; one log: %.2f s; ratio %.2f\n", l, p, $1, $2, $1 / $2 }'
