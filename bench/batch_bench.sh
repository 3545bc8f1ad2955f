#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# oribi2-batch end to end (decode and table) on a generated log of many beacons, side by side
# with the durable I/O floor: reading the same log, writing as many table bytes with cat and
# head -c, and flushing them to disk with sync, as the tool flushes its table before it lands.
# RUNS runs of each (default 5), taken in turns so that both see the same machine; prints the
# medians, their ratio, the median of the runs' ratios, the load, the speed and the peak memory
# per record. The work folder (TMPDIR, else /tmp) must be on a real disk: on tmpfs, sync waits
# for nothing.
# Usage: [RUNS=N] bench/batch_bench.sh [BUILD_DIR] [BEACONS]
set -eu
build=${1:-build}
beacons=${2:-1000000}
runs=${RUNS:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/tools/loggen/oribi2-loggen" --beacons "$beacons" --seed 7 --out "$work/pass.kss" >/dev/null
log_bytes=$(wc -c <"$work/pass.kss")
"$build/src/cli/oribi2-batch" "$work/pass.kss" >/dev/null  # warms the page cache
table_bytes=$(wc -c <"$work/pass.csv")

now() { date +%s%N; }
load_before=$(cut -d" " -f1 /proc/loadavg)
run=1
while [ "$run" -le "$runs" ]; do
  start=$(now)
  /usr/bin/time -f "%M" -a -o "$work/rss" "$build/src/cli/oribi2-batch" "$work/pass.kss" >/dev/null
  echo $(($(now) - start)) >>"$work/batch"
  start=$(now)
  cat "$work/pass.kss" >/dev/null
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
  printf "beacons: %d, log: %d bytes, table: %d bytes\n", n, lb, tb
  printf "batch tool, median of %d: %.3f s, %.0f beacons/s, %.1f MB/s of log\n", runs, b, n / b, lb / 1e6 / b
  printf "durable I/O floor, median of %d:  %.3f s\n", runs, f
  printf "ratio to the floor: %.2f of the medians, %.2f median of the runs\x27 ratios\n", b / f, r
  printf "load average (1 min) before and after: %s, %s\n", l0, l1
  printf "peak memory: %d KB, %.0f bytes per record\n", rss, rss * 1024 / n }'
