#!/usr/bin/env bash
# Checks the unpacked plug-in folder: the plug-in where the simulator looks for
# it, the default profile beside lin_x64/ as the sources hold it, the pilot's
# text with the version, the place to copy to, how to use it (the menu, its
# commands, when reports show, also after a touch-and-go, and where they are
# saved; when the approach monitor opens; where a profile's rules come from),
# none of the sentences it once said wrongly, the network switches, and
# the licence text of every component that EMBEDDED (package/embedded.txt)
# lists, which ReadMe.txt names.
#   check_contents.sh FOLDER VERSION DEFAULT_PROFILE OLDEST_GLIBC EMBEDDED
set -uo pipefail
folder="$1/Glideward" version="$2" profile="$3" oldest="$4" embedded="$5"
faults=0
fault() { echo "FAULT: $*"; faults=$((faults + 1)); }

[ -s "$folder/lin_x64/Glideward.xpl" ] || fault "no lin_x64/Glideward.xpl"
cmp -s "$folder/default_profile.gwcfg" "$profile" || fault "default_profile.gwcfg differs from $profile"

# file | text it must hold
while IFS='|' read -r file text; do
  if [ ! -s "$folder/$file" ]; then
    fault "no $file"
  elif ! grep -qF -- "$text" "$folder/$file"; then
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
ReadMe.txt|opens by itself when the approach breaks a rule
ReadMe.txt|approach that breaks no rule leaves it closed
ReadMe.txt|does not open by itself and the reports list no cautions
ReadMe.txt|"Auto-save reports"
ReadMe.txt|"Output/preferences/Glideward/reports"
$(sed -n 's/^\([^#|][^|]*\)|[^|]*|\([^|]*\)|[^|]*|\(.*\)$/licenses\/\2|\3\nReadMe.txt|\1/p' "$embedded")
TABLE

# What the plug-in does not do: the monitor opens only on a broken rule, and
# "runway vacated" is a distance from the runway's centre line.
while IFS='|' read -r file text; do
  if grep -qF -- "$text" "$folder/$file" 2>/dev/null; then fault "$file says '$text', which the plug-in does not do"; fi
done <<TABLE
ReadMe.txt|opens by itself on every approach
ReadMe.txt|only ever shows "STABLE"
ReadMe.txt|once you have left the landing runway
TABLE

# Nothing in licenses/ that the list does not name.
for file in "$folder"/licenses/*; do
  name="$(basename "$file")"
  cut -d'|' -f3 "$embedded" | grep -qxF -- "$name" || fault "licenses/$name is in no line of $embedded"
done

[ "$faults" -eq 0 ] || exit 1
echo "contents of $folder as a pilot needs them"
