#!/usr/bin/env bash
# Runs a check on something made the way the release must not be, and expects
# it to refuse it (exit 1) with each of the given faults.
#   expect_faults.sh FAULT... -- CHECK ARGUMENT...
set -uo pipefail
faults=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do faults+=("$1"); shift; done
shift
output="$("$@")"
status=$?
echo "$output"
missing=0
[ "$status" -eq 1 ] || { echo "MISSED: the check exited $status, not 1"; missing=1; }
for expected in "${faults[@]}"; do
  echo "$output" | grep -qF -- "$expected" || { echo "MISSED: $expected"; missing=1; }
done
[ "$missing" -eq 0 ]
