#!/usr/bin/env bash
# Runs the library check on a plug-in built the way the release must not be,
# and expects it to refuse the file with each of the given faults.
#   expect_faults.sh CHECK FILE OLDEST_GLIBC FAULT...
set -uo pipefail
check="$1" file="$2" oldest="$3"; shift 3
output="$("$check" "$file" "$oldest")"
status=$?
echo "$output"
missing=0
[ "$status" -eq 1 ] || { echo "MISSED: the check exited $status, not 1"; missing=1; }
for expected in "$@"; do
  echo "$output" | grep -qF -- "$expected" || { echo "MISSED: $expected"; missing=1; }
done
[ "$missing" -eq 0 ]
