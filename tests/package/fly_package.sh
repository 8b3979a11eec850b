#!/usr/bin/env bash
# Flies the default scenario through the headless simulator with the plug-in
# from the unpacked zip, and checks that this copy ran: its version and the
# runway it detected. Its online services go to the fly tool's closed port,
# whatever server the caller's environment names.
#   fly_package.sh FLY FOLDER OUT VERSION
set -uo pipefail
fly="$1" folder="$2/Glideward" out="$3" version="$4"
rm -rf "$out" "$out.txt"
if ! env -u GLIDEWARD_RAW_FILE_HOST "$fly" --plugin "$folder/lin_x64/Glideward.xpl" --out "$out" > "$out.txt" 2>&1; then
  cat "$out.txt"
  echo "FAULT: the default flight with the packaged plug-in failed"
  exit 1
fi
cat "$out.txt"
faults=0
while read -r text; do
  grep -qF -- "$text" "$out/Log.txt" || { echo "FAULT: the log lacks '$text'"; faults=$((faults + 1)); }
done <<LINES
Plugin version = $version
LINES
grep -q "\[FATAL\]" "$out/Log.txt" && { grep "\[FATAL\]" "$out/Log.txt"; echo "FAULT: FATAL lines in the log"; faults=$((faults + 1)); }
grep -Eq "^ +runway +27R +27R" "$out.txt" || { echo "FAULT: the plug-in did not detect runway 27R"; faults=$((faults + 1)); }
grep -q "online services  127\.0\.0\.1:1, a closed port on this machine" "$out.txt" ||
  { echo "FAULT: the flight's online services were not the closed port"; faults=$((faults + 1)); }
[ "$faults" -eq 0 ]
