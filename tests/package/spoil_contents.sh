#!/usr/bin/env bash
# Copies the unpacked plug-in folder FOLDER into SPOILED and spoils the copy
# the ways the contents check must catch: a licence text missing, one empty,
# one that no line of the component list names, a component, a network
# switch and a sentence on the approach monitor missing from ReadMe.txt, and
# sentences it must not say (the approach monitor's as an earlier ReadMe.txt
# wrapped them, across lines).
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
readme="$spoiled/Glideward/ReadMe.txt"
sed -i '/Dear ImGui/d; s/"STABLE" is all it shows/"STABLE" is what it shows/' "$readme"
# The switch's name, also where a line break splits it.
sed -i -z 's/"Send[[:space:]]\+anonymous[[:space:]]\+usage[[:space:]]\+data"/usage data/g' "$readme"
echo 'The approach monitor opens by itself on every approach.' >> "$readme"
cat >> "$readme" <<'OLD'
The approach monitor ("Approach monitor (beta)", section "Features"; on by
default) opens by itself when the approach breaks a rule of your aircraft's
profile while the aircraft descends at more than 300 ft/min between 1500 and
100 ft above the ground, and lists the rules it breaks. Once they hold
again, it names their group in green for a few seconds, then shows "STABLE"
for 3 s and closes; it also closes when the descent ends or below 50 ft. An
approach that breaks no rule leaves it closed: the monitor checks the rules
from 1600 ft down, so a normal descent has been stable for more than those
3 s when it reaches 1500 ft. The menu item opens it at any time. The
touchdown indicator ("Touchdown indicator (beta)"; off by default) opens by
itself in the rollout.
(default_profile.gwcfg), which has no rules: with it the approach monitor
does not open by itself and the reports list no cautions or warnings.
OLD
