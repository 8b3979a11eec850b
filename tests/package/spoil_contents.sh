#!/usr/bin/env bash
# Copies the unpacked plug-in folder FOLDER into SPOILED and spoils the copy
# the ways the contents check must catch: a licence text missing, one empty,
# one that no line of the component list names, a component and a network
# switch missing from ReadMe.txt, and a sentence it must not say.
#   spoil_contents.sh FOLDER SPOILED
set -euo pipefail
folder="$1" spoiled="$2"
rm -rf "$spoiled"
mkdir -p "$spoiled"
cp -a "$folder/Glideward" "$spoiled/"
licenses="$spoiled/Glideward/licenses"
rm "$licenses/OFL-1.1.txt"
: > "$licenses/exprtk.txt"
echo "a text nobody listed" > "$licenses/Unlisted.txt"
sed -i '/Dear ImGui/d; s/"Send anonymous usage data"/usage data/' "$spoiled/Glideward/ReadMe.txt"
echo 'The approach monitor opens by itself on every approach.' >> "$spoiled/Glideward/ReadMe.txt"
