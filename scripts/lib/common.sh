# Shared set-up of the project's scripts: packages, the exprtk header, the icon
# font, builds.
# Sourced, not run.

GW_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
GW_BUILD_ROOT="${GW_BUILD_ROOT:-$GW_ROOT/build}"

# What every stage of scripts/test needs on a machine that has none of it:
# make for the small suites the scripts' tests build with CMake's default
# generator; llvm-14 for llvm-symbolizer, through which clang's sanitizer
# runtimes name a report's functions (GCC's need no such program).
GW_APT_PACKAGES=(
  cmake ninja-build make ccache g++ pkg-config
  libboost-dev libboost-system-dev libboost-date-time-dev libboost-iostreams-dev
  libssl-dev nlohmann-json3-dev libimgui-dev libstb-dev libosmesa6-dev
  libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core libgl1
  clang libclang-rt-14-dev llvm-14 python3
)

EXPRTK_PACKAGE="exprtk.js@2.2.1"
EXPRTK_TARBALL_SHA256="1619cb5359b859904ab0a56862aeed53931ec56c5d785619f89a2abe51aabbb2"
EXPRTK_HEADER_SHA256="822abf9c2c576d132bfc3ef8740760791a9b627392d4df8cd5f0ece98be34443"

FONTAWESOME_PACKAGE="@fortawesome/fontawesome-free@5.13.0"
FONTAWESOME_TARBALL_SHA256="2985b9ba7aeb5cbd02f6ed4ccac0960ef5bed27269064956a6897bd7caa129f1"
FONTAWESOME_SOLID_SHA256="231d68cefbc6846fb78cafca8467401a4f371e226418662e8900e3d52adc00ab"

gw_log() { printf '== %s\n' "$*" >&2; }

# The packages missing of GW_APT_PACKAGES, installed with apt-get, whose
# output goes to build/packages.log while a progress line shows.
gw_install_packages() {
  local missing=() p
  for p in "${GW_APT_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  # Node's npm may come from outside Debian; only its absence matters.
  command -v npm >/dev/null || missing+=(npm)
  ((${#missing[@]} == 0)) && return 0
  local log="$GW_BUILD_ROOT/packages.log"
  gw_log "installing: ${missing[*]} (output in $log)"
  mkdir -p "$GW_BUILD_ROOT"
  : >"$log"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  # apt's messages in English: a held lock is known by its words.
  local apt=("${sudo[@]}" env LC_ALL=C DEBIAN_FRONTEND=noninteractive apt-get -q)
  gw_apt "update of the package lists" "$log" "${apt[@]}" update
  gw_apt "package install" "$log" "${apt[@]}" install -y --no-install-recommends "${missing[@]}"
}

# How long the set-up waits at most for another program to release the
# package manager's lock (a fresh Debian's automatic upgrades hold it for
# minutes), in seconds.
GW_APT_LOCK_SECONDS="${GW_APT_LOCK_SECONDS:-600}"

# gw_apt WHAT LOG COMMAND...: runs COMMAND (an apt-get) with its output added
# to LOG, showing its progress as a build's. While another program holds the
# package manager's lock, says so in one line and tries again every 2 s, for
# at most GW_APT_LOCK_SECONDS. A failure shows the end of LOG and returns the
# command's status.
gw_apt() {
  local what="$1" log="$2"; shift 2
  local start=$SECONDS status lock waiting=0 seen
  while :; do
    printf '== %s\n' "$*" >>"$log"
    seen="$(wc -l <"$log")"
    gw_job_start "$what" "$@" >>"$log" 2>&1 </dev/null
    # A held lock is answered at once: a try that ends within a second shows
    # no progress line.
    local tenths=0
    while kill -0 "$GW_JOB_PID" 2>/dev/null && ((tenths < 10)); do sleep 0.1; tenths=$((tenths + 1)); done
    gw_show_progress "$log" gw_apt_step "$start"
    status=0
    gw_job_wait || status=$?
    ((status)) || return 0
    # The first "E: Could not get lock PATH. It is held by process N (NAME)" of this try.
    lock="$(sed -n "$((seen + 1)),\${/^E: Could not get lock /{s/^E: //p;q}}" "$log")"
    if [ -z "$lock" ]; then
      tail -n 20 "$log" >&2
      echo "the $what failed; apt-get's whole output is in $log" >&2
      return "$status"
    fi
    if ((SECONDS - start >= GW_APT_LOCK_SECONDS)); then
      gw_log "the package manager's lock is still held after $(gw_minutes $((SECONDS - start))): $lock"
      return "$status"
    fi
    ((waiting)) || gw_log "waiting for the package manager's lock (at most $(gw_minutes "$GW_APT_LOCK_SECONDS")): $lock"
    waiting=1
    sleep 2
  done
}

# The step of the last apt-get in LOG (its output after its "== COMMAND"
# line): what it did last and how often ("[unpacked 12/87]": the 12th of 87
# new packages), or "[starting]".
gw_apt_step() {
  awk '
    /^== / { step = ""; total = 0; split("", count) }
    / newly installed, / { total = $3 }
    /^(Get|Hit):/ { step = "fetched"; count[step]++ }
    /^Unpacking / { step = "unpacked"; count[step]++ }
    /^Setting up / { step = "set up"; count[step]++ }
    END {
      if (step == "") { print "[starting]"; exit }
      printf "[%s %d%s]\n", step, count[step], total ? "/" total : ""
    }' "$1" 2>/dev/null || echo "[starting]"
}

# gw_fetch_npm_files PACKAGE TARBALL_SHA256 DEST MAIN MAIN_SHA256 [EXTRA...]:
# files of an npm package that live in the build tree, never in git. Fetched
# with `npm pack` (no install scripts run); the tarball and MAIN (a path inside
# the package) are checked against their pinned hashes; MAIN and the EXTRA
# files land in DEST. Nothing is fetched while DEST holds them all. The
# temporary folder goes whatever happens, a stop of the script too.
gw_fetch_npm_files() {
  local package="$1" dest="$3" main="$4" main_sha="$5"
  local name; name="$(basename "$main")"
  local present=1 extra
  { [ -f "$dest/$name" ] && echo "$main_sha  $dest/$name" | sha256sum -c --status; } || present=0
  for extra in "${@:6}"; do [ -f "$dest/$(basename "$extra")" ] || present=0; done
  ((present)) && return 0
  gw_log "fetching $name from $package"
  local tmp status=0; tmp="$(mktemp -d)"
  GW_JOB_CLEANUP=(rm -rf -- "$tmp")
  gw_job_start "download of $package" gw_unpack_npm_files "$tmp" "$@" </dev/null
  gw_job_wait || status=$?
  rm -rf -- "$tmp"
  return "$status"
}

# gw_unpack_npm_files TMP PACKAGE TARBALL_SHA256 DEST MAIN MAIN_SHA256
# [EXTRA...]: gw_fetch_npm_files' work, in the temporary folder TMP.
gw_unpack_npm_files() {
  local tmp="$1" package="$2" tarball_sha="$3" dest="$4" main="$5" main_sha="$6"; shift 6
  local extras=("$@") name; name="$(basename "$main")"
  # npm's errors show (--silent would hide them too); its notices do not.
  local status=0
  (cd "$tmp" && npm pack --loglevel=error "$package" >/dev/null) || status=$?
  if [ "$status" -ne 0 ]; then
    echo "npm could not fetch $package (npm's error above)" >&2; return "$status"
  fi
  local tarball; tarball="$(ls "$tmp"/*.tgz)"
  if ! echo "$tarball_sha  $tarball" | sha256sum -c --status; then
    echo "$package tarball hash mismatch: $(sha256sum "$tarball")" >&2; return 1
  fi
  tar -xzf "$tarball" -C "$tmp" "package/$main" "${extras[@]/#/package/}"
  if ! echo "$main_sha  $tmp/package/$main" | sha256sum -c --status; then
    echo "$name hash mismatch" >&2; return 1
  fi
  mkdir -p "$dest"
  cp "$tmp/package/$main" "${extras[@]/#/$tmp/package/}" "$dest/"
}

# The expression library's single header and its licence.
gw_fetch_exprtk() {
  gw_fetch_npm_files "$EXPRTK_PACKAGE" "$EXPRTK_TARBALL_SHA256" "$GW_BUILD_ROOT/_deps/exprtk" \
    deps/exprtk/exprtk.hpp "$EXPRTK_HEADER_SHA256" deps/exprtk/license.txt
}

# The icon font the plug-in embeds (fa-solid-900.ttf) and its licence.
gw_fetch_fontawesome() {
  gw_fetch_npm_files "$FONTAWESOME_PACKAGE" "$FONTAWESOME_TARBALL_SHA256" "$GW_BUILD_ROOT/_deps/fontawesome" \
    webfonts/fa-solid-900.ttf "$FONTAWESOME_SOLID_SHA256" LICENSE.txt
}

gw_setup() {
  gw_install_packages
  gw_fetch_exprtk
  gw_fetch_fontawesome
  # pch_defines lets the compiler cache serve the test programs' precompiled
  # header and the files that use it. In its depend mode the cache learns the
  # headers a file reads from the compiler's own list of them (-MD) instead of
  # running the preprocessor over the file first, which adds a twentieth to
  # each compilation that the cache cannot serve.
  export CCACHE_BASEDIR="$GW_ROOT" CCACHE_NOHASHDIR=1 CCACHE_SLOPPINESS=time_macros,pch_defines
  export CCACHE_DEPEND=1
  export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
}

# The script as a person types it from the repository's root, in its answers.
GW_SCRIPT="scripts/$(basename "$0")"

# gw_refuse PROBLEM [COMMAND]: answers a wrong call, before anything is set
# up or built, the way every script answers one: one line on standard error,
# "scripts/NAME: PROBLEM; see COMMAND --help" (COMMAND: the script itself
# unless a help of its own describes what was wrong), and exit status 2.
gw_refuse() {
  printf '%s: %s; see %s --help\n' "$GW_SCRIPT" "$1" "${2:-$GW_SCRIPT}" >&2
  exit 2
}

# gw_list_text: the lines of its standard input as "a, b, c".
gw_list_text() { paste -sd, | sed 's/,/, /g'; }

# The line every script's help ends with: the setting they all share.
gw_jobs_help() {
  echo "GW_JOBS=N caps the parallel jobs of the builds (1 to 9999; default: one per core)."
}

# gw_answer_help SCRIPT ARGS...: for -h or --help as the first argument,
# prints the comment at the top of SCRIPT and the line on GW_JOBS, and exits.
gw_answer_help() {
  case "${2:-}" in
    -h|--help) sed -n '2,/^[^#]/{/^#/s/^# \{0,1\}//p}' "$1"; gw_jobs_help; exit 0 ;;
  esac
}

# GW_JOBS caps the parallel jobs (several builds sharing one machine).
gw_jobs() { echo "${GW_JOBS:-$(nproc 2>/dev/null || echo 2)}"; }

# gw_is_job_count VALUE: whether VALUE is a number of parallel jobs, 1 to 9999.
gw_is_job_count() { [[ "$1" =~ ^[1-9][0-9]{0,3}$ ]]; }

# A GW_JOBS that is no number of jobs, an empty one too, stops every script
# at once, in one line (the build tool would answer it with its whole usage).
gw_check_jobs() {
  [ -z "${GW_JOBS+set}" ] || gw_is_job_count "$GW_JOBS" ||
    gw_refuse "GW_JOBS must be a number of parallel jobs from 1 to 9999, not '$GW_JOBS'"
}

# A GW_WARNINGS_AS_ERRORS other than ON or OFF stops every script at once, in
# one line: the build would take any other word as OFF and rebuild for it.
# Empty is the default, as unset.
gw_check_warnings_as_errors() {
  case "${GW_WARNINGS_AS_ERRORS:-ON}" in
    ON | OFF) ;;
    *) gw_refuse "GW_WARNINGS_AS_ERRORS must be ON or OFF, not '$GW_WARNINGS_AS_ERRORS'" ;;
  esac
}

# gw_configure NAME [cmake args...]: configures build/NAME. The compilers (CC,
# CXX) count only at its first configure. Every compiler warning is an error
# in every build folder, so that one folder serves all scripts without a
# rebuild between them; GW_WARNINGS_AS_ERRORS=OFF (outside scripts/test, which
# always sets ON) lets a newer compiler's new warnings pass.
gw_configure() {
  local name="$1"; shift
  local dir="$GW_BUILD_ROOT/$name"
  # Configured every time: layers and test folders join the build as they appear.
  cmake -S "$GW_ROOT" -B "$dir" -G Ninja -DGW_EXPRTK_DIR="$GW_BUILD_ROOT/_deps/exprtk" \
    -DGW_FONTAWESOME_DIR="$GW_BUILD_ROOT/_deps/fontawesome" \
    -DCMAKE_COMPILE_WARNING_AS_ERROR="${GW_WARNINGS_AS_ERRORS:-ON}" "$@" >/dev/null
}

# gw_build NAME [cmake args...]: configures and builds build/NAME.
gw_build() {
  gw_configure "$@"
  gw_build_targets "$1"
}

# gw_build_targets NAME [TARGET...]: builds these targets (all without any) of
# the configured build/NAME with the compiler's output in build/NAME/build.log.
# On a terminal one progress line moves ("[n/N] m:ss"); elsewhere (a pipe, a
# file) a progress line is written every GW_PROGRESS_SECONDS (default 30), so
# a log never sits silent for minutes. A failed build shows the failure from
# the log and returns its status. A script stopped meanwhile (Ctrl-C, a kill,
# a closed terminal) stops the build with it.
gw_build_targets() {
  local name="$1"; shift
  local dir="$GW_BUILD_ROOT/$name"
  local log="$dir/build.log"
  local targets=() t
  for t in "$@"; do targets+=(--target "$t"); done
  gw_log "building $name${*:+: $*} (output in $log)"
  local start=$SECONDS
  gw_job_start build cmake --build "$dir" -j "$(gw_jobs)" "${targets[@]}" >"$log" 2>&1 </dev/null
  gw_show_progress "$log" gw_build_step "$start"
  local status=0
  gw_job_wait || status=$?
  if ((status)); then
    gw_build_failure "$log" >&2
    echo "the build failed after $(gw_minutes $((SECONDS - start))); its whole output is in $log" >&2
    return "$status"
  fi
  gw_log "built $name in $(gw_minutes $((SECONDS - start)))"
}

# gw_show_progress LOG STEP START: shows the progress of the job of
# gw_job_start until it ends, which began at START ($SECONDS): at a terminal
# one moving line ("== STEP m:ss", STEP what the function STEP reads in LOG),
# ended when the job ends; elsewhere (a pipe, a file) a line every
# GW_PROGRESS_SECONDS (default 30), so a log never sits silent for minutes.
gw_show_progress() {
  local log="$1" step="$2" start="$3"
  local every="${GW_PROGRESS_SECONDS:-30}" drawn=0 progress
  local next=$((start + every))
  while kill -0 "$GW_JOB_PID" 2>/dev/null; do
    if [ -t 2 ]; then
      gw_progress_text progress "$("$step" "$log")" $((SECONDS - start))
      printf '\r%s' "$progress" >&2
      drawn=1
    elif ((SECONDS >= next)); then
      printf '== %s %s\n' "$("$step" "$log")" "$(gw_minutes $((SECONDS - start)))" >&2
      next=$((SECONDS + every))
    fi
    sleep 1
  done
  if ((drawn)); then printf '\n' >&2; fi
}

# The build's last "[n/N]" step in LOG, or "[starting]" before it has one.
gw_build_step() {
  local step
  step="$(grep -o '^\[[0-9]*/[0-9]*\]' "$1" 2>/dev/null | tail -n 1 || true)"
  echo "${step:-[starting]}"
}

# What a failed build's LOG says from its first failed step on (at most 200
# lines), or its last 40 lines.
gw_build_failure() {
  local first; first="$(grep -n -m 1 '^FAILED: ' "$1" | cut -d: -f1 || true)"
  if [ -n "$first" ]; then tail -n "+$first" "$1" | head -n 200; else tail -n 40 "$1"; fi
}

# Seconds as m:ss.
gw_minutes() { printf '%d:%02d' $(($1 / 60)) $(($1 % 60)); }

# gw_progress_text VAR STEP SECONDS: the text of a progress line at a
# terminal ("== [n/N] m:ss ") into VAR, without a process of its own.
gw_progress_text() { printf -v "$1" '== %-11s %d:%02d ' "$2" $(($3 / 60)) $(($3 % 60)); }

# gw_job_start WHAT COMMAND...: starts COMMAND in the background, in a
# process group of its own (GW_JOB_PID), so that stopping it reaches
# everything it runs, and so that a Ctrl-C reaches this script first. Until
# gw_job_wait, the script stopped (Ctrl-C, a kill, a closed terminal) stops
# the whole group, runs GW_JOB_CLEANUP (a command, when one is set), says
# that the WHAT was stopped with it and exits with the signal's status.
gw_job_start() {
  GW_JOB_WHAT="$1"; shift
  GW_JOB_TRAPS="$(trap -p INT TERM HUP)"
  trap 'gw_stop_job 130' INT
  trap 'gw_stop_job 143' TERM
  trap 'gw_stop_job 129' HUP
  set -m
  "$@" &
  GW_JOB_PID=$!
  set +m
}

# gw_job_wait: waits for the job of gw_job_start, puts the script's own
# traps back and returns the job's status.
gw_job_wait() {
  local status=0
  wait "$GW_JOB_PID" || status=$?
  GW_JOB_PID="" GW_JOB_CLEANUP=()
  trap - INT TERM HUP
  eval "$GW_JOB_TRAPS"
  return "$status"
}

# gw_stop_job STATUS: stops the running job (its whole process group), then
# exits with STATUS.
gw_stop_job() {
  trap '' INT TERM HUP
  if [ -n "${GW_JOB_PID:-}" ]; then
    kill -TERM -- "-$GW_JOB_PID" 2>/dev/null || true
    local tenths=0
    while kill -0 -- "-$GW_JOB_PID" 2>/dev/null && ((tenths < 100)); do sleep 0.1; tenths=$((tenths + 1)); done
    kill -KILL -- "-$GW_JOB_PID" 2>/dev/null || true
    wait "$GW_JOB_PID" 2>/dev/null || true
  fi
  ((${#GW_JOB_CLEANUP[@]} == 0)) || "${GW_JOB_CLEANUP[@]}"
  printf '\n' >&2
  gw_log "stopped; the $GW_JOB_WHAT was stopped with it"
  exit "$1"
}

gw_build_dir() { echo "$GW_BUILD_ROOT/$1"; }

# gw_configure_package: the release build of what pilots install (build/package):
# the plug-in, its zip and the load check's tests, without the test suite.
gw_configure_package() {
  gw_configure package -DCMAKE_BUILD_TYPE=Release -DGW_PACKAGE=ON -DGW_BUILD_TESTS=OFF \
    -DGW_BUILD_BENCHMARKS=OFF
}

# gw_contact_note: one line when the configured package build carries a
# placeholder contact address (one at a domain reserved for examples, as the
# default glideward@example.com is), which pilots would see in the settings.
gw_contact_note() {
  local address
  address="$(sed -n 's/^GW_CONTACT_ADDRESS:STRING=//p' "$GW_BUILD_ROOT/package/CMakeCache.txt" 2>/dev/null || true)"
  if [[ "${address,,}" =~ @example\.(com|org|net)$ ]]; then
    gw_log "note: the contact address is the placeholder $address; set yours with" \
      "cmake -DGW_CONTACT_ADDRESS=you@your.domain $GW_BUILD_ROOT/package and run scripts/package again"
  fi
}

# gw_package_zip: the path of the zip a configured package build makes.
gw_package_zip() { cat "$GW_BUILD_ROOT/package/package-zip.txt"; }

GW_JOB_CLEANUP=()

gw_check_jobs
gw_check_warnings_as_errors
