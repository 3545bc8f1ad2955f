#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Times oribi2-batch --no-tables --export over a long mission cut into many logs against the
# same number of beacons in one log: the cost per beacon should not grow with the logs.
# Usage: bench/analysis_bench.sh [BUILD_DIR] [LOGS] [BEACONS_PER_LOG]
set -eu
build=${1:-build}
logs=${2:-1000}
per_log=${3:-300}
total=$((logs * per_log))
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
gen="$build/tools/loggen/oribi2-loggen"
batch="$build/src/cli/oribi2-batch"
mkdir "$work/many"
i=0
while [ "$i" -lt "$logs" ]; do
  "$gen" --beacons "$per_log" --seed "$i" --timestamps --other-stations \
    --start-ms $((1710498060000 + i * per_log * 10000)) --out "$work/many/pass$i.kss" >/dev/null
  i=$((i + 1))
done
"$gen" --beacons "$total" --seed 7 --timestamps --other-stations --out "$work/one.kss" >/dev/null

# Best of three, each: seconds and peak KB.
best() {
  : >"$work/times"
  for run in 1 2 3; do
    /usr/bin/time -f "%e %M" -a -o "$work/times" "$@" >/dev/null
  done
  sort -n "$work/times" | head -n 1
}
many=$(best "$batch" --no-tables --export "$work/many.csv" "$work"/many/*.kss)
one=$(best "$batch" --no-tables --export "$work/one.csv" "$work/one.kss")
lines_many=$(($(wc -l <"$work/many.csv") - 1))
lines_one=$(($(wc -l <"$work/one.csv") - 1))
echo "$many" "$one" | awk -v n="$total" -v l="$logs" -v a="$lines_many" -v b="$lines_one" '{
  printf "%d logs: %d records, best of 3: %.2f s, %.2f million beacons/s, peak %d KB\n", l, a, $1, n / $1 / 1e6, $2
  printf "one log:   %d records, best of 3: %.2f s, %.2f million beacons/s, peak %d KB\n", b, $3, n / $3 / 1e6, $4
  printf "time per beacon, many logs against one: %.2f\n", $1 / $3 }'
