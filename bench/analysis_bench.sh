#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# oribi2-batch --no-tables --export over one generated log of many beacons, side by side with
# its durable I/O floor: reading the same log, writing as many bytes as the analysis table with
# head -c and flushing them to disk with sync. RUNS runs of each (default 5), taken in turns;
# prints the medians, their ratio, the median of the runs' ratios, the load, the speed and the
# peak memory per record. The work folder (TMPDIR, else /tmp) must be on a real disk.
# With LOGS above 0, it then times the same number of beacons cut into LOGS logs against the one
# log (best of 3 each): the cost per beacon should not grow with the logs.
# Usage: [RUNS=N] bench/analysis_bench.sh [BUILD_DIR] [BEACONS] [LOGS]
set -eu
build=${1:-build}
beacons=${2:-1000000}
logs=${3:-0}
runs=${RUNS:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
gen="$build/tools/loggen/oribi2-loggen"
batch="$build/src/cli/oribi2-batch"

"$gen" --beacons "$beacons" --seed 7 --timestamps --other-stations --out "$work/one.kss" >/dev/null
log_bytes=$(wc -c <"$work/one.kss")
"$batch" --no-tables --export "$work/one.csv" "$work/one.kss" >/dev/null  # warms the page cache
table_bytes=$(wc -c <"$work/one.csv")

now() { date +%s%N; }
load_before=$(cut -d" " -f1 /proc/loadavg)
run=1
while [ "$run" -le "$runs" ]; do
  start=$(now)
  /usr/bin/time -f "%M" -a -o "$work/rss" "$batch" --no-tables --export "$work/one.csv" \
    "$work/one.kss" >/dev/null
  echo $(($(now) - start)) >>"$work/batch"
  start=$(now)
  cat "$work/one.kss" >/dev/null
  head -c "$table_bytes" /dev/zero >"$work/floor.csv"
  sync "$work/floor.csv"
  echo $(($(now) - start)) >>"$work/floor"
  paste "$work/batch" "$work/floor" | tail -n 1 | awk '{ printf "%.4f\n", $1 / $2 }' >>"$work/ratio"
  run=$((run + 1))
done
load_after=$(cut -d" " -f1 /proc/loadavg)

median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
awk -v n="$beacons" -v lb="$log_bytes" -v tb="$table_bytes" -v b="$(median "$work/batch")" \
  -v f="$(median "$work/floor")" -v rss="$(median "$work/rss")" \
  -v r="$(median "$work/ratio")" -v runs="$runs" -v l0="$load_before" -v l1="$load_after" 'BEGIN {
  b /= 1e9; f /= 1e9
  printf "beacons: %d, log: %d bytes, analysis table: %d bytes\n", n, lb, tb
  printf "batch tool --export, median of %d: %.3f s, %.0f beacons/s\n", runs, b, n / b
  printf "durable I/O floor, median of %d:  %.3f s, %.0f beacons/s\n", runs, f, n / f
  printf "ratio to the floor: %.2f of the medians, %.2f median of the runs\x27 ratios\n", b / f, r
  printf "load average (1 min) before and after: %s, %s\n", l0, l1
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
