#!/usr/bin/env bash
# Unpacks the release zip into a fresh folder, as a pilot would, and checks
# that its only top-level entry is the plug-in folder Glideward/.
#   unpack.sh ZIP FOLDER
set -euo pipefail
zip="$1" folder="$2"
rm -rf "$folder"
mkdir -p "$folder"
(cd "$folder" && cmake -E tar xf "$zip")
top="$(ls -A "$folder")"
if [ "$top" != "Glideward" ]; then
  echo "FAULT: the zip's top level holds '$(echo $top)' instead of the folder Glideward alone"
  exit 1
fi
echo "unpacked $(find "$folder" -type f | wc -l) files into $folder"
