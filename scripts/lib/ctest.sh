# Running CTest as the scripts show it. Sourced after common.sh, not run.

# ctest's lines of a test that starts, passes or is skipped, and its header:
# at a terminal the progress line stands for them.
GW_CTEST_RESULT='^ *([0-9]+/[0-9]+) +Test +#[0-9]+: '
GW_CTEST_QUIET="^(Internal ctest changing into directory: |Test project | *Start +[0-9]+: )|$GW_CTEST_RESULT.*"
GW_CTEST_QUIET+='(   Passed|\*\*\*Skipped|\*\*\*Not Run \(Disabled\)) +[0-9.]+ sec$'

# The tests that ran past their time limit (hung) in the runs so far:
# GW_HUNG_TESTS lists them as "NAME (RUN)", GW_HUNG_PATTERN is a regular
# expression (for ctest -E) that matches exactly their names (a GoogleTest
# name also with what ctest adds after it, "  # GetParam() = ..."), and
# GW_HUNG_GTEST_NAMES their GoogleTest names joined by ":" (for a filter
# that leaves them out of a test program run whole). A test program run
# whole (whole.NAME) that hung is named with the test it was running.
GW_HUNG_TESTS=()
GW_HUNG_PATTERN=""
GW_HUNG_GTEST_NAMES=""

# gw_note_hung_tests RUN LOG: says in one line each which tests of the run
# RUN (ctest's whole output in LOG) ran past their time limit, and adds them
# to GW_HUNG_TESTS, GW_HUNG_PATTERN and GW_HUNG_GTEST_NAMES.
gw_note_hung_tests() {
  local run="$1" log="$2" seconds name running stopped
  while IFS=$'\t' read -r seconds name running; do
    # A test run alone is its own name.
    [[ "$name" == whole.* ]] || running=""
    stopped="$name ran past its time limit ($seconds s) and was stopped"
    [ -z "$running" ] || stopped+=", in $running"
    gw_log "HUNG in $run: $stopped"
    GW_HUNG_TESTS+=("$name${running:+ ($running)} ($run)")
    gw_add_hung_name "$name"
    [ -z "$running" ] || gw_add_hung_name "$running"
  done < <(gw_ctest_timeouts "$log")
}

# gw_add_hung_name NAME: adds the test NAME (ctest's or GoogleTest's) to the
# lists above.
gw_add_hung_name() {
  GW_HUNG_PATTERN+="${GW_HUNG_PATTERN:+|}^$(printf '%s' "$1" | sed 's/[][\\.*+?(){}|^$]/\\&/g')( |\$)"
  GW_HUNG_GTEST_NAMES+="${GW_HUNG_GTEST_NAMES:+:}${1%%  # *}"
}

# gw_ctest_timeouts LOG: "SECONDS<tab>NAME<tab>RUNNING" of each test that
# ctest's output in LOG says it stopped at its time limit (its result line
# "***Timeout", and its name in full in the list of failed tests at the end);
# RUNNING is the GoogleTest test its output shows begun and not ended (for a
# program run whole), or empty.
gw_ctest_timeouts() {
  awk '
    /Test +#[0-9]+: .*\*\*\*Timeout +[0-9.]+ sec$/ {
      number = $0; sub(/.*Test +#/, "", number); sub(/:.*/, "", number)
      seconds = $0; sub(/.*\*\*\*Timeout +/, "", seconds); sub(/ sec$/, "", seconds)
      stopped[number] = seconds
      output = number; running[number] = ""
      next
    }
    /^ *[0-9]+\/[0-9]+ +Test +#[0-9]+: / || /^ *Start +[0-9]+: / { output = ""; next }
    output != "" && /^\[ RUN      \] / { test = $0; sub(/^\[ RUN      \] /, "", test); running[output] = test; next }
    output != "" && /^\[ +(OK|FAILED|SKIPPED) +\] / { running[output] = "" }
    /^[\t ]*[0-9]+ - .* \(Timeout\)$/ {
      name = $0; sub(/^[\t ]*/, "", name)
      number = name; sub(/ .*/, "", number)
      sub(/^[0-9]+ - /, "", name); sub(/ \(Timeout\)$/, "", name)
      print stopped[number] "\t" name "\t" running[number]
    }' "$1"
}

# gw_run_ctest LOG COMMAND...: runs COMMAND (ctest with --output-on-failure,
# maybe behind a prefix) with its whole output in LOG, and returns its status.
# Piped or into a file, every line of the output shows too; at a terminal
# (gw_ctest_terminal) one progress line and what failed, and Ctrl-C, which
# reaches the tests as it reaches the script, ends the script with a line.
gw_run_ctest() {
  local log="$1"; shift
  if ! [ -t 1 ]; then
    "$@" 2>&1 | tee "$log"
    return
  fi
  local previous_trap status=0
  previous_trap="$(trap -p INT)"
  trap 'printf "\n"; gw_log "stopped; the tests were stopped with it"; exit 130' INT
  "$@" 2>&1 | tee "$log" | gw_ctest_terminal || status=$?
  trap - INT
  eval "$previous_trap"
  return "$status"
}

# gw_ctest_terminal: shows ctest's output (its standard input) at a terminal:
# one moving progress line ("[n/N] m:ss": n tests ended of N) for the tests
# that start, pass or are skipped, and every other line in full: each failed
# test's line with its output, ctest's own messages, its summary.
gw_ctest_terminal() {
  # drawn: the progress line on the screen, "" when there is none.
  local start=$SECONDS step="[starting]" progress drawn="" line partial="" status
  while :; do
    status=0
    IFS= read -r -t 1 line || status=$?
    if ((status > 128)); then
      # A second without a whole line: only the clock moves.
      partial+="$line"
    else
      line="$partial$line" partial=""
      # At the end, a last line without its line end still counts.
      ((status == 0)) || [ -n "$line" ] || break
      [[ "$line" =~ $GW_CTEST_RESULT ]] && step="[${BASH_REMATCH[1]}]"
      if ! [[ "$line" =~ $GW_CTEST_QUIET ]]; then
        # Shown in full; the progress line comes back with the next test.
        gw_erase_line "$drawn"
        printf '%s\n' "$line"
        drawn=""
        ((status == 0)) || break
        continue
      fi
      ((status == 0)) || break
    fi
    gw_progress_text progress "$step" $((SECONDS - start))
    [ "$progress" = "$drawn" ] || printf '\r%s' "$progress"
    drawn="$progress"
  done
  # The summary is the last word: the progress line goes.
  gw_erase_line "$drawn"
}

# gw_erase_line TEXT: blanks TEXT, the line the cursor is on, if any.
gw_erase_line() { [ -z "$1" ] || printf '\r%*s\r' "${#1}" ''; }
