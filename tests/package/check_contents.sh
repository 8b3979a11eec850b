#!/usr/bin/env bash
# Checks the unpacked plug-in folder: the plug-in where the simulator looks for
# it, the default profile beside lin_x64/ as the sources hold it, the pilot's
# text with the version, the place to copy to, how to use it (the menu, its
# commands, when reports show, also after a touch-and-go, and where they are
# saved; the approach monitor's rules: when it checks, which rules it judges
# and how, what each line means, when it opens and closes, what a replay,
# its menu item and its setting do; where a profile's rules come from),
# none of the sentences it once said wrongly, the network switches, and
# the licence text of every component that EMBEDDED (package/embedded.txt)
# lists, which ReadMe.txt names. A text is found however its lines are
# wrapped.
#   check_contents.sh FOLDER VERSION DEFAULT_PROFILE OLDEST_GLIBC EMBEDDED
set -uo pipefail
folder="$1/Glideward" version="$2" profile="$3" oldest="$4" embedded="$5"
faults=0
fault() { echo "FAULT: $*"; faults=$((faults + 1)); }
# says FILE TEXT: the file holds the text (one line, single blanks), every
# run of blanks and line ends in the file counted as one blank. Each file is
# read once.
declare -A flattened=()
says() {
  [ -n "${flattened[$1]+read}" ] || flattened[$1]="$(tr -s '[:space:]' ' ' < "$1")"
  [[ "${flattened[$1]}" == *"$2"* ]]
}

[ -s "$folder/lin_x64/Glideward.xpl" ] || fault "no lin_x64/Glideward.xpl"
cmp -s "$folder/default_profile.gwcfg" "$profile" || fault "default_profile.gwcfg differs from $profile"

# file | text it must hold
while IFS='|' read -r file text; do
  if [ ! -s "$folder/$file" ]; then
    fault "no $file"
  elif ! says "$folder/$file" "$text"; then
    fault "$file does not say '$text'"
  fi
done <<TABLE
ReadMe.txt|Glideward $version
ReadMe.txt|Resources/plugins
ReadMe.txt|glibc $oldest or newer
ReadMe.txt|"Online mode"
ReadMe.txt|"Send anonymous usage data"
ReadMe.txt|"Virtual airline"
ReadMe.txt|"Apply + Save"
ReadMe.txt|Using it
ReadMe.txt|"Active check height"
ReadMe.txt|"Detailed report(s)"
ReadMe.txt|"Short report"
ReadMe.txt|"Show/hide approach monitor"
ReadMe.txt|"Show/hide touchdown indicator"
ReadMe.txt|Glideward/DetailedReport, Glideward/Report, Glideward/ApproachMonitorWindow,
ReadMe.txt|Glideward/TouchdownIndicatorWindow, Glideward/Settings, Glideward/Debug
ReadMe.txt|Glideward/checkHeights/auto
ReadMe.txt|"below taxi speed"
ReadMe.txt|after a touch-and-go
ReadMe.txt|Aircraft profiles
ReadMe.txt|(default_profile.gwcfg), which has no rules
ReadMe.txt|width plus 30 m to the side of the runway's centre line
ReadMe.txt|The approach monitor ("Approach monitor (beta)", section "Features"; on by default) is a small window that judges the approach while you fly it, by the rules of your aircraft's profile (see "Aircraft profiles").
ReadMe.txt|It looks at the aircraft twice a second, and checks the rules while the aircraft is below 1600 ft above the ground and descends at more than 100 ft/min, but not during a replay.
ReadMe.txt|At each check it judges the profile's groups of rules in their order, leaving out the rules of the type "Info" and every group with a rule whose primary condition (what the rule requires) reads a figure of the landing's analysis (such as the touchdown rate) or could not be worked out when the profile was read.
ReadMe.txt|It judges a group's rules in their order, each by its conditions as they hold at that moment: a rule whose secondary condition (when it applies) reads X-Plane's values only and does not hold ends the group's check, so neither that rule nor the group's later ones are judged; a rule whose primary condition holds passes, and the next one is judged; the first rule whose primary condition does not hold is broken, and the group's later rules are not judged.
ReadMe.txt|Only the conditions count: the monitor judges a rule at every check from 1600 ft down, whatever part of the landing the report judges it in (such as from the check height until 3 s before the touchdown) and whenever the report looks at its secondary condition.
ReadMe.txt|Each check gives the window one line for each group that has something to show, in the profile's order: the name of the rule it found broken, yellow for a caution and orange for a warning; or, when none is broken now, the group's name in green (its first rule's name when the group has none) for 4 to 5 s (5 s counted in whole seconds of the clock) after one of its rules was last found broken.
ReadMe.txt|Every reading of the profile counts as a moment at which each of its rules was found broken: when the aircraft changes, when the settings window opens, at "Apply + Save" in its tab "Aircraft", and when a downloaded profile takes the place of yours.
ReadMe.txt|So for 4 to 5 s after such a reading every group the monitor judges shows in green, or shows its broken rule.
ReadMe.txt|A check with no line to show gives "----- STABLE -----" in green.
ReadMe.txt|The approach becomes stable at the first check that gives "STABLE" after a check that gave anything else, after the monitor last saw the aircraft above 1600 ft, or after X-Plane started.
ReadMe.txt|The monitor opens the window at a check while the aircraft descends at more than 300 ft/min between 1500 and 100 ft above the ground, when the last check gave a broken rule or a group in green, or gave "STABLE" with the approach stable for 3 s at most.
ReadMe.txt|From then on it keeps the window open while the aircraft descends at more than 100 ft/min between 1600 and 50 ft, until 3 s after the approach became stable; it closes the window then, and as soon as the aircraft descends at less than 100 ft/min or is below 50 ft.
ReadMe.txt|A replay closes the window and changes nothing else: the monitor takes nothing from the replayed values, and once the replay has ended a window it kept open before opens again while the rules above keep it open.
ReadMe.txt|On an approach that breaks no rule, with no reading of the profile during the descent or in the 5 s before it, a steady descent from above 1600 ft at 1,500 ft/min or less leaves the window closed: the approach became stable at the first check below 1600 ft, more than 3 s before the aircraft is below 1500 ft.
ReadMe.txt|At 3,000 ft/min or more "STABLE" shows for a moment.
ReadMe.txt|With the default profile, which has no rules, "STABLE" is all it shows.
ReadMe.txt|The menu item "Show/hide approach monitor" opens the window by hand, and then it stays open until you close it, except while Glideward is switched off for the aircraft (see "Aircraft profiles") or a replay runs: then it closes again within a second.
ReadMe.txt|Opened by hand, it shows the monitor's lines while the monitor would show them by itself, otherwise only the words "Glideward - Approach monitor".
ReadMe.txt|When the monitor opened the window, the menu item hides it only until the next check, which opens it again while it has something to show; "CLOSE approach monitor" in its right-click menu keeps it closed until the aircraft has been above 1600 ft again.
ReadMe.txt|With "Approach monitor (beta)" off, the window never opens by itself, and opened by hand it shows only those words.
ReadMe.txt|which has no rules: with it the approach monitor shows no more than "STABLE"
ReadMe.txt|switched off, Glideward records nothing for that aircraft and the approach monitor stays closed.
ReadMe.txt|"Auto-save reports"
ReadMe.txt|"Output/preferences/Glideward/reports"
$(sed -n 's/^\([^#|][^|]*\)|[^|]*|\([^|]*\)|[^|]*|\(.*\)$/licenses\/\2|\3\nReadMe.txt|\1/p' "$embedded")
TABLE

# What the plug-in does not do. The monitor does not open on every approach,
# nor only on a broken rule, and with the default profile it may show
# "STABLE": it opens while the last check has a line to show, and "STABLE"
# counts for 3 s after the approach became stable. Its menu item's window is
# closed again while the aircraft's profile is switched off or a replay runs.
# A group's rule that does not apply ends the group's check, so a later rule
# it breaks is not shown; a reading of the profile shows the groups in green,
# so an approach that breaks no rule may open it; a first descent shows
# "STABLE" only when a check within 3 s of its first finds it faster than
# 300 ft/min below 1500 ft. "Runway vacated" is a distance from the runway's
# centre line.
while IFS='|' read -r file text; do
  if [ -f "$folder/$file" ] && says "$folder/$file" "$text"; then
    fault "$file says '$text', which the plug-in does not do"
  fi
done <<TABLE
ReadMe.txt|opens by itself on every approach
ReadMe.txt|only ever shows "STABLE"
ReadMe.txt|opens by itself when the approach breaks a rule
ReadMe.txt|An approach that breaks no rule leaves it closed
ReadMe.txt|does not open by itself
ReadMe.txt|The menu item opens it at any time
ReadMe.txt|once you have left the landing runway
ReadMe.txt|For each group of rules it shows the first rule the approach breaks
ReadMe.txt|in green the group's name for up to 5 s after one of its rules was last broken
ReadMe.txt|a normal approach flown down from above 1600 ft that breaks no rule leaves it closed
ReadMe.txt|When the first descent after X-Plane started begins below 1500 ft
TABLE

# Nothing in licenses/ that the list does not name.
for file in "$folder"/licenses/*; do
  name="$(basename "$file")"
  cut -d'|' -f3 "$embedded" | grep -qxF -- "$name" || fault "licenses/$name is in no line of $embedded"
done

[ "$faults" -eq 0 ] || exit 1
echo "contents of $folder as a pilot needs them"
