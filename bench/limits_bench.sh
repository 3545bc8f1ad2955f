#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# What judging every value against limits costs the batch tool: the same generated log decoded
# with and without --limits (a limits file with all four limits for every channel, a few of
# them crossed), with its tables and without them (--no-tables, where the judging weighs most).
# RUNS runs of each (default 7), taken in turns so that all see the same machine; prints the
# medians of the wall time and of the processor time (user and system), the ratio of the runs
# with limits to those without (also the median of each turn's ratio) and the load.
# Usage: [RUNS=N] bench/limits_bench.sh [BUILD_DIR] [BEACONS]
set -eu
build=${1:-build}
beacons=${2:-1000000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/tools/loggen/oribi2-loggen" --beacons "$beacons" --seed 7 --out "$work/pass.kss" >/dev/null
for channel in tickcount_hi tickcount_low current_mode heap_free low_voltage_count \
  array_x_voltage array_x_plus_current array_x_minus_current array_y_voltage \
  array_y_plus_current array_y_minus_current array_z_voltage array_z_plus_current \
  array_z_minus_current bus_5v_current battery_temp last_seen_seq_no next_beacon_enabled \
  antenna_status magnetometer_x magnetometer_y magnetometer_z gyroscope_x gyroscope_y \
  gyroscope_z imu_temp mag_field_f heading; do
  printf '[%s]\nred_low = -1e12\nyellow_low = -1e11\nyellow_high = 1e11\nred_high = 1e12\n' \
    "$channel" >>"$work/limits.toml"
done
cat >>"$work/limits.toml" <<'LIMITS'
[battery_voltage]
red_low = 3.5
yellow_low = 3.63
yellow_high = 4.1
red_high = 4.2
[bus_3v3_current]
red_low = 0
yellow_low = 50
yellow_high = 122
red_high = 150
[radio_temp]
red_low = -20
yellow_low = -10
yellow_high = 28
red_high = 30
LIMITS
"$build/src/cli/oribi2-batch" "$work/pass.kss" >/dev/null  # warms the page cache

now() { date +%s%N; }
runs=${RUNS:-7}
load_before=$(cut -d" " -f1 /proc/loadavg)
run=1
while [ "$run" -le "$runs" ]; do
  for mode in plain limits plain_nt limits_nt; do
    case $mode in
      plain) set -- ;;
      limits) set -- --limits "$work/limits.toml" ;;
      plain_nt) set -- --no-tables ;;
      limits_nt) set -- --no-tables --limits "$work/limits.toml" ;;
    esac
    start=$(now)
    /usr/bin/time -f "%U %S" -o "$work/time" "$build/src/cli/oribi2-batch" "$@" "$work/pass.kss" \
      >"$work/out_$mode"
    echo $(($(now) - start)) >>"$work/$mode"
    awk '{ printf "%.0f\n", ($1 + $2) * 1e9 }' "$work/time" >>"$work/cpu_$mode"
  done
  for pair in plain:limits plain_nt:limits_nt; do
    paste "$work/${pair%%:*}" "$work/${pair#*:}" | tail -n 1 |
      awk '{ printf "%.4f\n", $2 / $1 }' >>"$work/ratio_${pair#*:}"
  done
  run=$((run + 1))
done
load_after=$(cut -d" " -f1 /proc/loadavg)

median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
echo "beacons: $beacons; limits: every channel, 31 judged values per record; medians of $runs"
echo "load average (1 min) before and after: $load_before, $load_after"
sed -n '2,$p' "$work/out_limits"
for pair in "with tables:plain:limits" "without tables:plain_nt:limits_nt"; do
  name=${pair%%:*}
  rest=${pair#*:}
  without=${rest%%:*}
  with=${rest#*:}
  awk -v name="$name" -v p="$(median "$work/$without")" -v l="$(median "$work/$with")" \
    -v pc="$(median "$work/cpu_$without")" -v lc="$(median "$work/cpu_$with")" \
    -v r="$(median "$work/ratio_$with")" 'BEGIN {
    printf "%s: wall %.3f s without limits, %.3f s with: ratio %.3f (median of the turns: %.3f); processor %.3f s, %.3f s: ratio %.3f\n",
      name, p / 1e9, l / 1e9, l / p, r, pc / 1e9, lc / 1e9, lc / pc }'
done
