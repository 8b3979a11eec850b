# The fly tool's arguments as scripts/fly and scripts/demo read them before
# anything is set up or built. Sourced after common.sh, not run.
source "$(dirname "${BASH_SOURCE[0]}")/simfolder.sh"

GW_FLY_BUILD="$(gw_build_dir debug)"
GW_FLY_TEXTS="$GW_ROOT/tools/fly/texts"
# The simulator folder a flight uses without --sim-root.
GW_FLY_FIXTURE="$GW_ROOT/tests/fixtures/sim"

# The fly tool's help, with this build folder's paths, and the line on GW_JOBS.
gw_fly_usage() {
  local usage; usage="$(cat "$GW_FLY_TEXTS/usage.txt")"
  usage="${usage//@FLIGHTS@/$GW_FLY_BUILD/flights}"
  usage="${usage//@PLUGIN@/$GW_FLY_BUILD/Glideward/lin_x64/Glideward.xpl}"
  printf '%s\n' "$usage"
  sed 's/^/  /' "$GW_FLY_TEXTS/scenarios.txt"
  gw_jobs_help
}

# A wrong argument, answered in the name of the script that was called;
# scripts/fly --help lists the options.
gw_refuse_fly_argument() { gw_refuse "$1" scripts/fly; }

# gw_check_fly_arguments ARGS...: the tool's own reading of its arguments
# (tools/fly/Arguments.cpp) and its checks of what they name that need no
# build (tools/fly/main.cpp), in the tool's order and with its messages: a
# wrong call costs no build. --help and --list are answered here. The
# airports of a --sim-root folder are the tool's to check.
gw_check_fly_arguments() {
  local arg value count=$# given=" "
  local sim_root="" airport="" runway="" scenario="ils-landing" out="" plugin=""
  while (($#)); do
    arg="$1"; shift
    case "$arg" in
      --help | -h) gw_fly_usage; exit 0 ;;
      --list)
        ((count == 1)) || gw_refuse_fly_argument "--list takes no other arguments"
        cat "$GW_FLY_TEXTS/scenarios.txt"; exit 0 ;;
      --sim-root | --airport | --runway | --scenario | --out | --dt | --seed | --plugin) ;;
      *) gw_refuse_fly_argument "unknown option $arg" ;;
    esac
    (($#)) || gw_refuse_fly_argument "$arg needs a value"
    value="$1"; shift
    [ -n "$value" ] || gw_refuse_fly_argument "$arg needs a value, not an empty one"
    [[ "$given" != *" $arg "* ]] || gw_refuse_fly_argument "$arg is given twice"
    given+="$arg "
    case "$arg" in
      --sim-root) sim_root="$value" ;;
      --airport) airport="$value" ;;
      --runway) runway="$value" ;;
      --out) out="$value" ;;
      --plugin) plugin="$value" ;;
      --scenario)
        scenario="$(LC_ALL=C tr '[:upper:]' '[:lower:]' <<<"$value")"
        gw_fly_scenarios | grep -qxF -- "$scenario" ||
          gw_refuse_fly_argument "unknown scenario $value (scenarios: $(gw_fly_scenarios | gw_list_text))"
        ;;
      --dt)
        if ! [[ "$value" =~ ^([0-9]+\.?[0-9]*|\.[0-9]+)([eE][-+]?[0-9]+)?$ ]] ||
          ! LC_ALL=C awk -v dt="$value" 'BEGIN { exit !(dt + 0 >= 0.001 && dt + 0 <= 0.1) }'; then
          gw_refuse_fly_argument "--dt takes a frame time from 0.001 to 0.1 seconds, not $value"
        fi
        ;;
      --seed)
        local digits; digits="$(sed 's/^0*//' <<<"$value")"
        if ! [[ "$value" =~ ^[0-9]+$ ]] || ((${#digits} > 20)) ||
          { ((${#digits} == 20)) && [[ "$digits" > 18446744073709551615 ]]; }; then
          gw_refuse_fly_argument "--seed takes a whole number from 0 to 18446744073709551615, not $value"
        fi
        ;;
    esac
  done
  gw_check_online_host
  local problem
  problem="$(gw_navigation_files_problem "${sim_root:-$GW_FLY_FIXTURE}")"
  [ -z "$problem" ] || gw_refuse_fly_argument "$problem"
  [ -n "$sim_root" ] || gw_check_fixture_place "$scenario" "$airport" "$runway"
  if [ -n "$plugin" ]; then
    plugin="$(gw_absolute "$plugin")"
    [ -f "$plugin" ] || gw_refuse_fly_argument "no plug-in file at $plugin"
  fi
  [ -z "$out" ] || gw_check_fly_out "$(gw_absolute "$out")" "$(gw_absolute "${sim_root:-$GW_FLY_FIXTURE}")"
}

gw_fly_scenarios() { cut -d' ' -f1 "$GW_FLY_TEXTS/scenarios.txt"; }

# The online services' host the caller names (GLIDEWARD_RAW_FILE_HOST), as the
# plug-in takes it (online/OnlineEndpoints.cpp): set, it is a host name or
# host:port, with a port from 1 to 65535.
gw_check_online_host() {
  [ -n "${GLIDEWARD_RAW_FILE_HOST+set}" ] || return 0
  local host="$GLIDEWARD_RAW_FILE_HOST"
  if [[ -z "${host//[[:space:]]/}" ]] ||
    { [[ "$host" == *:* && "$host" != *:*:* ]] &&
      ! { [[ "$host" =~ ^[^:]+:([0-9]{1,9})$ ]] && ((10#${BASH_REMATCH[1]} >= 1 && 10#${BASH_REMATCH[1]} <= 65535)); }; }; then
    gw_refuse_fly_argument "GLIDEWARD_RAW_FILE_HOST must be a host name or host:port with a port from 1 to 65535, not '$host'"
  fi
}

# gw_check_fixture_place SCENARIO AIRPORT RUNWAY: the airport and runway of a
# flight at the bundled fixture, looked up as the tool looks them up
# (tools/fly/Airfields.cpp; empty: the scenario's own place).
gw_check_fixture_place() {
  local scenario="$1" airport="$2" runway="$3" place_airport=XGAA place_runway=27R
  [ "$scenario" != loc-landing ] || { place_airport=XGBB; place_runway=22; }
  local found icao runways
  found="$(gw_fixture_airport "${airport:-$place_airport}")"
  case "$found" in
    "") gw_refuse_fly_argument "unknown airport ${airport:-$place_airport} (not in the folder's airport files)" ;;
    "disabled "*)
      gw_refuse_fly_argument "airport ${found#disabled } is in a disabled scenery pack (enable it in Custom Scenery/scenery_packs.ini)" ;;
  esac
  icao="${found%% *}" runways="${found#* }"
  [ "$runways" != "$found" ] || runways=""
  local list="(runways: $runways)" typed="${runway:-$place_runway}" name
  [ -n "$runways" ] || list="(it has no runways)"
  for name in $runways; do
    [ "${name^^}" != "${typed^^}" ] || return 0
  done
  [ -z "$runway" ] || gw_refuse_fly_argument "unknown runway $runway at $icao $list"
  gw_refuse_fly_argument "$icao has no runway $place_runway, the default runway of $scenario (at $place_airport); choose one of $icao's with --runway $list"
}

# gw_fixture_airport ICAO: the fixture's airport of that code, in any case, as
# the plug-in's reader takes it (the packs of the scenery-pack list in order,
# then the default airport file; the first airport of a code wins; land
# airports and their runways): "ICAO RUNWAY...", the code as the file writes
# it and its landing directions; "disabled ICAO" for an airport of a disabled
# pack alone; nothing for an unknown code.
gw_fixture_airport() {
  local packs="$GW_FLY_FIXTURE/Custom Scenery/scenery_packs.ini" entry files=() disabled=()
  while IFS= read -r entry || [ -n "$entry" ]; do
    entry="${entry%$'\r'}"
    [[ "$entry" == SCENERY_PACK?* ]] || continue
    entry="${entry:13}"
    if [[ "$entry" == "DISABLED "* ]]; then
      disabled+=("$GW_FLY_FIXTURE/${entry#DISABLED }Earth nav data/apt.dat")
    else
      files+=("$GW_FLY_FIXTURE/${entry}Earth nav data/apt.dat")
    fi
  done <"$packs"
  files+=("$GW_FLY_FIXTURE/Resources/default scenery/default apt dat/Earth nav data/apt.dat")
  local existing=() file
  for file in "${files[@]}"; do [ -f "$file" ] && existing+=("$file"); done
  local found; found="$(gw_airport_in "$1" "${existing[@]}")"
  if [ -z "$found" ]; then
    existing=()
    for file in "${disabled[@]}"; do [ -f "$file" ] && existing+=("$file"); done
    found="$(gw_airport_in "$1" "${existing[@]}")"
    [ -z "$found" ] || found="disabled ${found%% *}"
  fi
  printf '%s\n' "$found"
}

# gw_airport_in ICAO FILE...: "ICAO RUNWAY..." of the first land airport of
# that code in the airport files, or nothing.
gw_airport_in() {
  local icao="$1"; shift
  (($#)) || return 0
  LC_ALL=C awk -v icao="${icao^^}" '
    FNR == 1 { if (found) exit; current = 0 }
    { sub(/\r$/, "") }
    $1 == "1" { if (found) exit; if (!(toupper($5) in seen)) { seen[toupper($5)] = 1; current = (toupper($5) == icao) }
                else current = 0
                if (current) { found = 1; line = $5 } next }
    $1 == "100" && current { line = line " " $9 " " $18 }
    END { if (found) print line }' "$@"
}

# gw_check_fly_out OUT SIM_ROOT: the --out folder (made absolute) as the tool
# checks it before it writes: never inside the simulator folder (by real
# paths, with the folders it would make on the way), a new folder or an
# empty one.
gw_check_fly_out() {
  local out="$1" real folder="$1" name path
  local written=("$1")
  # The folders it would make: "a/new/../.." makes a/new.
  while ! [ -e "$folder" ] && ! [ -L "$folder" ]; do
    name="${folder##*/}"
    [[ -z "$name" || "$name" == . || "$name" == .. || "$folder" == "$out" ]] || written+=("$folder")
    if [[ "$folder" == */ ]]; then folder="${folder%/}"; else folder="${folder%/*}"; fi
    folder="${folder:-/}"
  done
  if real="$(realpath -e -- "$2" 2>/dev/null)"; then
    for path in "${written[@]}"; do
      path="$(realpath -m -- "$path")"
      if [[ "$path" == "$real" || "$path" == "${real%/}/"* ]]; then
        gw_refuse_fly_argument "the output folder $out lies inside the simulator folder $2, which a flight never changes; choose an --out outside it"
      fi
    done
  fi
  if [ -e "$out" ]; then
    [ -d "$out" ] || gw_refuse_fly_argument "not a folder: $out"
    [ -z "$(ls -A -- "$out" 2>/dev/null)" ] || gw_refuse_fly_argument "the output folder is not empty: $out"
  fi
}
