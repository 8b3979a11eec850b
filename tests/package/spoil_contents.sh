#!/usr/bin/env bash
# Copies the unpacked plug-in folder FOLDER into SPOILED and spoils the copy
# the ways the contents check must catch: a licence text missing, one empty,
# one that no line of the component list names, a component, a network
# switch and sentences on the approach monitor missing from ReadMe.txt, and
# sentences it must not say (the approach monitor's as earlier ReadMe.txt
# files wrapped them, across lines).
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
# The switch's name and a monitor's rule, also where a line break splits them.
sed -i -z 's/"Send[[:space:]]\+anonymous[[:space:]]\+usage[[:space:]]\+data"/usage data/g' "$readme"
sed -i -z 's/Every[[:space:]]\+reading[[:space:]]\+of[[:space:]]\+the[[:space:]]\+profile/A reading of the profile/' "$readme"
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
profile that can be judged in flight. For each group of rules it shows the
first rule the approach breaks (yellow for a caution, orange for a warning),
or in green the group's name for up to 5 s after one of its rules was last
broken; it shows "----- STABLE -----" in green when it has nothing else to
show.
descends at less than 100 ft/min or is below 50 ft. So a normal approach
flown down from above 1600 ft that breaks no rule leaves it closed: the
approach becomes stable at the first check, near 1600 ft, more than 3 s
before the aircraft is below 1500 ft, unless it descends at about
2,000 ft/min or more (then "STABLE" shows for a moment). When the first
descent after X-Plane started begins below 1500 ft (a flight started on the
final, a circuit flown below 1600 ft after take-off), the window shows
"STABLE" for about 3 s.
OLD
