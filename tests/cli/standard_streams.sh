#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The real tool on real pipes: a log read from standard input gives the records the file gives,
# and the analysis table written into a pipe whose reader quits ends the tool quietly with
# status 141, SIGPIPE at its default or ignored, with no temporary file left behind.
# Usage: standard_streams.sh ORIBI2_BATCH ORIBI2_LOGGEN [EMULATOR...]
set -eu
batch=$1
loggen=$2
shift 2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() {
  echo "$1" >&2
  [ ! -s "$dir/err" ] || cat "$dir/err" >&2
  exit 1
}
"$@" "$loggen" --beacons 20000 --other-stations --timestamps --out "$dir/pass.kss" >/dev/null

# Standard input: the same lines as the file's, but for the log's name.
"$@" "$batch" --no-tables --export "$dir/file.csv" "$dir/pass.kss" >/dev/null 2>"$dir/err" ||
  fail "the file was not decoded"
cat "$dir/pass.kss" | "$@" "$batch" --no-tables --export - - >"$dir/piped.csv" 2>"$dir/err" ||
  fail "standard input was not decoded"
sed 's/,pass\.kss,/,-,/' "$dir/file.csv" | cmp - "$dir/piped.csv" ||
  fail "standard input gave other records than the file"
grep -q '^-: 20000 records appended' "$dir/err" || fail "no summary on standard error"

# A reader that quits at once.
for sigpipe in default ignored; do
  rm -f "$dir/status" "$dir/err"
  if [ "$sigpipe" = ignored ]; then trap '' PIPE; fi
  { st=0; "$@" "$batch" --export - "$dir/pass.kss" 2>"$dir/err" || st=$?; echo $st >"$dir/status"; } |
    head -c 1 >/dev/null
  trap - PIPE
  status=$(cat "$dir/status")
  [ "$status" = 141 ] || fail "SIGPIPE $sigpipe: status $status, not 141"
  # The summary alone: no word about the pipe.
  [ "$(wc -l <"$dir/err")" = 1 ] && grep -q 'records appended' "$dir/err" ||
    fail "SIGPIPE $sigpipe: more than the summary on standard error"
  left=$(find "$dir" -name '*.tmp')
  [ -z "$left" ] || fail "SIGPIPE $sigpipe: left behind: $left"
done
echo "standard streams: a pipe in gives the file's records; a closed pipe out ends with 141"
