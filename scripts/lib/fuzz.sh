# Building and running the libFuzzer targets of tests/fuzz. Sourced after
# common.sh, not run.

GW_FUZZ_SOURCES="$GW_ROOT/tests/fuzz"

gw_fuzz_names() {
  find "$GW_FUZZ_SOURCES" -mindepth 2 -maxdepth 2 -name CMakeLists.txt -printf '%h\n' |
    xargs -rn1 basename | sort
}

# The fuzz build: clang with libFuzzer, ASan and UBSan, line tables for the
# stacks. -O0: at -O1 the build costs twice the processor time (the
# expression library's one file: 137 s against 42 s) for fuzzing only about
# 1.5 times faster, and scripts/test builds it from scratch on 2 cores.
gw_build_fuzzers() {
  CC=clang CXX=clang++ gw_configure fuzz -DCMAKE_BUILD_TYPE=Debug \
    "-DCMAKE_C_FLAGS_DEBUG=-O0 -gline-tables-only" "-DCMAKE_CXX_FLAGS_DEBUG=-O0 -gline-tables-only" \
    -DGW_BUILD_FUZZERS=ON -DGW_BUILD_TESTS=OFF
  gw_build_targets fuzz gw_fuzzers
}

# gw_check_fuzz_seconds WHAT VALUE: refuses a time to fuzz (WHAT names it in
# the answer) that is no whole number of seconds from 1 up: libFuzzer reads 0
# as no limit at all, and keeps the time in an int (nine digits at most).
gw_check_fuzz_seconds() {
  [[ "$2" =~ ^[1-9][0-9]{0,8}$ ]] ||
    gw_refuse "$1 takes a whole number of seconds from 1 to 999999999, not '$2'"
}

gw_fuzz_work() { echo "$GW_BUILD_ROOT/fuzz/work/$1"; }

# gw_run_fuzzer NAME SECONDS: fuzzes one target, starting from its committed
# inputs. What it learns stays in the build tree (work/NAME/corpus), never in
# the repository; a crash, hang, leak or out-of-memory leaves its input in
# work/NAME/artifacts and fails.
gw_run_fuzzer() {
  local name="$1" seconds="$2"
  local sources="$GW_FUZZ_SOURCES/$name" work; work="$(gw_fuzz_work "$name")"
  local binary="$GW_BUILD_ROOT/fuzz/tests/fuzz/$name/fuzz_$name"
  mkdir -p "$work/corpus" "$work/artifacts"
  local options=(
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048
    -print_final_stats=1 -artifact_prefix="$work/artifacts/"
  )
  [ -f "$sources/dict" ] && options+=(-dict="$sources/dict")
  local inputs=("$work/corpus" "$sources/corpus")
  [ -d "$sources/regressions" ] && inputs+=("$sources/regressions")
  # Targets that write files (the settings, the navigation readers) do so in
  # a temporary folder; in memory they run ten times faster than on a disk
  # that syncs every write.
  local scratch="" status=0
  if [ -d /dev/shm ] && [ -w /dev/shm ]; then scratch="$(mktemp -d /dev/shm/gw-fuzz.XXXXXX)"; fi
  # The outer limit only guards against a driver that never returns.
  TMPDIR="${scratch:-${TMPDIR:-/tmp}}" timeout --kill-after=10 $((seconds + 120)) \
    "$binary" "${options[@]}" "${inputs[@]}" || status=$?
  [ -z "$scratch" ] || rm -rf "$scratch"
  return "$status"
}

# gw_fuzz_summary NAME LOG: one line on how a run went.
gw_fuzz_summary() {
  local name="$1" log="$2" runs coverage
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
  coverage="$(grep -o 'cov: [0-9]*' "$log" | tail -1)"
  printf '%s: %s runs, %s\n' "$name" "${runs:-?}" "${coverage:-cov: ?}"
}

# gw_fuzz_reproducers NAME: where a finding's input is and how to keep it.
gw_fuzz_reproducers() {
  local name="$1" artifact
  for artifact in "$(gw_fuzz_work "$name")"/artifacts/*; do
    [ -e "$artifact" ] || continue
    echo "---- reproducer: $artifact"
    echo "     replay:  $GW_BUILD_ROOT/fuzz/tests/fuzz/$name/fuzz_$name $artifact"
    echo "     keep it: cp $artifact $GW_FUZZ_SOURCES/$name/regressions/<what-it-shows>"
  done
}

# gw_fuzz_report_failure NAME LOG: the end of the fuzzer's log and its reproducers.
gw_fuzz_report_failure() {
  echo "---- fuzz target $1 failed; end of its log ($2):"
  tail -n 60 "$2"
  gw_fuzz_reproducers "$1"
}

# gw_fuzz_many SECONDS JOBS NAME...: runs the targets JOBS at a time, each with
# its own log; prints a line per target and fails when any target failed.
gw_fuzz_many() {
  local seconds="$1" jobs="$2"; shift 2
  local name work failed=0
  for name in "$@"; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
    work="$(gw_fuzz_work "$name")"
    rm -rf "$work/artifacts" "$work/status"
    mkdir -p "$work"
    ( set +e; gw_run_fuzzer "$name" "$seconds" >"$work/log" 2>&1; echo $? >"$work/status" ) &
  done
  wait
  for name in "$@"; do
    work="$(gw_fuzz_work "$name")"
    if [ "$(cat "$work/status" 2>/dev/null)" = 0 ]; then
      echo "fuzz ok     $(gw_fuzz_summary "$name" "$work/log")"
    else
      echo "fuzz FAILED $(gw_fuzz_summary "$name" "$work/log")"
      gw_fuzz_report_failure "$name" "$work/log"
      failed=$((failed + 1))
    fi
  done
  GW_FUZZ_FAILED=$failed
  GW_FUZZ_PASSED=$(($# - failed))
  [ "$failed" -eq 0 ]
}
