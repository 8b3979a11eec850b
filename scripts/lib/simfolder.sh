# What a simulator folder holds of the navigation files the plug-in reads, as
# the fly tool and the navdata benchmark check it (tools/fly/SimFolder.cpp).
# Sourced after common.sh, not run.

# gw_absolute PATH: PATH as the programs make it absolute (the working folder
# before a relative one, nothing resolved).
gw_absolute() {
  case "$1" in
    /*) printf '%s\n' "$1" ;;
    *) printf '%s/%s\n' "$(pwd -P)" "$1" ;;
  esac
}

# gw_navigation_files_problem FOLDER: nothing when FOLDER holds a navaid file
# and an airport file (the default one or a scenery-pack list), otherwise what
# is missing, in the tool's words (FOLDER as given, made absolute).
gw_navigation_files_problem() {
  local folder; folder="$(gw_absolute "$1")"
  if ! [ -d "$folder" ]; then
    echo "not a folder: $folder"
    return
  fi
  local navaids=0 airports=0
  { [ -f "$folder/Custom Data/earth_nav.dat" ] || [ -f "$folder/Resources/default data/earth_nav.dat" ]; } && navaids=1
  { [ -f "$folder/Resources/default scenery/default apt dat/Earth nav data/apt.dat" ] ||
    [ -f "$folder/Custom Scenery/scenery_packs.ini" ]; } && airports=1
  if ((!navaids && !airports)); then
    echo "no navigation files in $folder (neither Resources/default data/earth_nav.dat nor an apt.dat or" \
      "Custom Scenery/scenery_packs.ini)"
  elif ((!navaids)); then
    echo "no navaid file in $folder (Resources/default data/earth_nav.dat or Custom Data/earth_nav.dat)"
  elif ((!airports)); then
    echo "no airport file in $folder (Resources/default scenery/default apt dat/Earth nav data/apt.dat or" \
      "Custom Scenery/scenery_packs.ini)"
  fi
}
