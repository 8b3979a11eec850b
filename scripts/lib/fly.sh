# The fly tool's arguments as scripts/fly and scripts/demo read them before
# anything is set up or built. Sourced after common.sh, not run.

GW_FLY_BUILD="$(gw_build_dir debug)"
GW_FLY_TEXTS="$GW_ROOT/tools/fly/texts"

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
# (tools/fly/Arguments.cpp), as far as it needs no build, with the same
# messages: a mistyped argument costs no build. --help and --list are
# answered here. Airports, runways and files are the tool's to check.
gw_check_fly_arguments() {
  local arg value
  while (($#)); do
    arg="$1"; shift
    case "$arg" in
      --help | -h) gw_fly_usage; exit 0 ;;
      --list) cat "$GW_FLY_TEXTS/scenarios.txt"; exit 0 ;;
      --sim-root | --airport | --runway | --scenario | --out | --dt | --seed | --plugin) ;;
      *) gw_refuse_fly_argument "unknown option $arg" ;;
    esac
    (($#)) || gw_refuse_fly_argument "$arg needs a value"
    value="$1"; shift
    [ -n "$value" ] || gw_refuse_fly_argument "$arg needs a value, not an empty one"
    case "$arg" in
      --scenario)
        gw_fly_scenarios | grep -qxF -- "$(LC_ALL=C tr '[:upper:]' '[:lower:]' <<<"$value")" ||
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
}

gw_fly_scenarios() { cut -d' ' -f1 "$GW_FLY_TEXTS/scenarios.txt"; }
