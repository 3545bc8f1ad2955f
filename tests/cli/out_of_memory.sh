#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The batch tool in too little memory for its second log: a failed run (status 1) that names the
# log and says that memory ran out, no temporary file left, the first log's table kept.
# Usage: out_of_memory.sh ORIBI2_BATCH ORIBI2_LOGGEN
set -eu
batch=$1
loggen=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$loggen" --beacons 3 --out "$dir/small.kss" >/dev/null
# 200,000 records need about 54 MB; the tool gets 40 MB of address space in all.
"$loggen" --beacons 200000 --out "$dir/big.kss" >/dev/null
status=0
(ulimit -v 40000 && exec "$batch" --export "$dir/all.csv" "$dir/small.kss" "$dir/big.kss") \
  >"$dir/out" 2>"$dir/err" || status=$?
fail() {
  echo "$1" >&2
  cat "$dir/err" >&2
  exit 1
}
[ "$status" = 1 ] || fail "status $status, not 1"
grep -qx "oribi2-batch: $dir/big.kss: decoding stopped: memory ran out" "$dir/err" ||
  fail "the log and the reason are not named"
[ "$(wc -l <"$dir/small.csv")" = 4 ] || fail "the first log's table is not whole"
left=$(find "$dir" -name '*.tmp')
[ -z "$left" ] || fail "left behind: $left"
[ ! -e "$dir/all.csv" ] || fail "an export after a failed batch"
echo "out of memory: a failed run, nothing left behind"
