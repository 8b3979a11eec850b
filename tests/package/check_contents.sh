#!/usr/bin/env bash
# Checks the unpacked plug-in folder: the plug-in where the simulator looks for
# it, the default profile beside lin_x64/ as the sources hold it, the pilot's
# text with the version, the place to copy to, how to use it (the menu, its
# commands, when reports show, also after a touch-and-go, and where they are
# saved; when the approach monitor opens, what it shows, when it closes and
# what its menu item and setting do; where a profile's rules come from),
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
ReadMe.txt|For each group of rules it shows the first rule the approach breaks (yellow for a caution, orange for a warning), or in green the group's name for up to 5 s after one of its rules was last broken; it shows "----- STABLE -----" in green when it has nothing else to show.
ReadMe.txt|The approach becomes stable at the first check that shows "STABLE" after a check that showed anything else, after the aircraft was above 1600 ft, or after X-Plane started.
ReadMe.txt|The window opens by itself while the aircraft descends at more than 300 ft/min between 1500 and 100 ft above the ground and the last check shows a broken rule or a group, or the approach became stable less than 3 s ago.
ReadMe.txt|It closes 3 s after the approach became stable, and as soon as the aircraft descends at less than 100 ft/min or is below 50 ft.
ReadMe.txt|So a normal approach flown down from above 1600 ft that breaks no rule leaves it closed: the approach becomes stable at the first check, near 1600 ft, more than 3 s before the aircraft is below 1500 ft, unless it descends at about 2,000 ft/min or more (then "STABLE" shows for a moment).
ReadMe.txt|When the first descent after X-Plane started begins below 1500 ft (a flight started on the final, a circuit flown below 1600 ft after take-off), the window shows "STABLE" for about 3 s.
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
# "Runway vacated" is a distance from the runway's centre line.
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
TABLE

# Nothing in licenses/ that the list does not name.
for file in "$folder"/licenses/*; do
  name="$(basename "$file")"
  cut -d'|' -f3 "$embedded" | grep -qxF -- "$name" || fault "licenses/$name is in no line of $embedded"
done

[ "$faults" -eq 0 ] || exit 1
echo "contents of $folder as a pilot needs them"
