#!/usr/bin/env python3
"""The scripts' build helper (gw_build_targets in scripts/lib/common.sh), run
as the scripts run it (bash with set -euo pipefail) at a terminal and piped,
on a tiny build of its own (fake_build/): it waits for the build, shows its
progress, shows a failure and stops the build with the script. Also the
set-up's package install and npm fetch, what every script checks first
(GW_JOBS), how every script answers a wrong call and --help, and the
release's note on a placeholder contact address.
    build_helper_test.py COMMON_SH FAKE_BUILD_SOURCE WORK_FOLDER"""
import fcntl
import os
import re
import shutil
import signal
import subprocess
import sys
import unittest

import terminal

COMMON, SOURCE, WORK = sys.argv[1:4]
SCRIPTS = os.path.dirname(os.path.dirname(os.path.abspath(COMMON)))
ROOT = os.path.join(WORK, "build")
FOLDER = os.path.join(ROOT, "fake")


def helper(target, after="echo AFTER THE BUILD"):
    """The helper as a script calls it; AFTER THE BUILD shows that the
    script went on."""
    script = 'set -euo pipefail; source "$1"; gw_build_targets fake "$2"; ' + after
    return ["bash", "-c", script, "helper", COMMON, target]


def environment(**extra):
    env = dict(os.environ, GW_BUILD_ROOT=ROOT, GW_JOBS="2", TERM="xterm")
    env.pop("GW_PROGRESS_SECONDS", None)
    env.update(extra)
    return env


def read(path):
    try:
        with open(path) as f:
            return f.read().strip()
    except FileNotFoundError:
        return ""


class BuildHelper(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        shutil.rmtree(WORK, ignore_errors=True)
        os.makedirs(ROOT)
        subprocess.run(["cmake", "-S", SOURCE, "-B", FOLDER, "-G", "Ninja"], check=True, stdout=subprocess.DEVNULL)

    def setUp(self):
        # Every case builds from nothing.
        subprocess.run(["ninja", "-C", FOLDER, "-t", "clean"], check=True, stdout=subprocess.DEVNULL)

    def test_waits_for_the_build_and_goes_on(self):
        for way in (terminal.at_terminal, terminal.piped):
            with self.subTest(way=way.__name__):
                self.setUp()
                run = way(helper("ok"), environment())
                self.assertEqual(run.status, 0, run.output)
                self.assertIn("== building fake: ok (output in %s/build.log)" % FOLDER, run.output)
                self.assertRegex(run.output, r"== built fake in \d+:\d\d\n")
                self.assertTrue(run.output.endswith("AFTER THE BUILD\n"), run.output)
                self.assertTrue(os.path.exists(os.path.join(FOLDER, "ok-3.stamp")))
                with open(os.path.join(FOLDER, "build.log")) as log:
                    self.assertIn("step 3 of ok", log.read())

    def test_one_moving_progress_line_at_a_terminal(self):
        run = terminal.at_terminal(helper("ok"), environment())
        self.assertEqual(run.status, 0, run.output)
        progress = re.findall(r"\r== (\[[a-z0-9/]+\]) +(\d+:\d\d) ", run.output)
        self.assertGreaterEqual(len(progress), 2, run.output)
        self.assertIn("[starting]", [step for step, _ in progress])
        self.assertTrue(any(re.fullmatch(r"\[[123]/3\]", step) for step, _ in progress), progress)
        # The line ends once, when the build has ended.
        self.assertEqual(run.output.count("\n== built"), 1, run.output)

    def test_piped_a_progress_line_at_every_interval(self):
        run = terminal.piped(helper("slow"), environment(GW_PROGRESS_SECONDS="1"))
        self.assertEqual(run.status, 0, run.output)
        self.assertNotIn("\r", run.output)
        lines = re.findall(r"^== \[(?:starting|\d/4)\] \d+:\d\d$", run.output, re.MULTILINE)
        self.assertGreaterEqual(len(lines), 3, run.output)

    def test_a_failed_build_shows_its_failure_and_fails_the_script(self):
        for way in (terminal.at_terminal, terminal.piped):
            with self.subTest(way=way.__name__):
                run = way(helper("broken"), environment())
                self.assertNotEqual(run.status, 0, run.output)
                self.assertIn("FAILED: ", run.output)
                self.assertIn("fake compiler: an error in broken.cpp", run.output)
                self.assertRegex(run.output, r"the build failed after \d+:\d\d;")
                self.assertIn("its whole output is in %s/build.log" % FOLDER, run.output)
                self.assertNotIn("AFTER THE BUILD", run.output)

    def test_stopping_the_script_stops_the_build(self):
        pid_file = os.path.join(FOLDER, "hang.pid")
        for name, way, stop, status in terminal.STOPS:
            with self.subTest(name):
                self.setUp()
                if os.path.exists(pid_file):
                    os.remove(pid_file)
                compiler = []

                def compiling(output):
                    # The build has started its step that waits.
                    if not compiler and "== building" in output and read(pid_file):
                        compiler.append(int(read(pid_file)))
                    return bool(compiler)

                try:
                    run = way(helper("hang"), environment(), until=compiling, then=stop)
                finally:
                    # The build tool passes the stop on to its compiler; one
                    # left running is ended here.
                    if compiler and not terminal.ended(compiler[0]):
                        os.kill(compiler[0], signal.SIGKILL)
                        compiler.append("left running")
                self.assertNotIn("left running", compiler)
                self.assertEqual(run.status, status, run.output)
                self.assertIn("stopped; the build was stopped with it", run.output)
                self.assertNotIn("AFTER THE BUILD", run.output)



class NpmFiles(unittest.TestCase):
    """The set-up's fetch of an npm package's files (gw_fetch_npm_files), with
    a stand-in for npm first on the PATH: its temporary folder goes whatever
    becomes of the fetch, and a stop of the script stops the fetch."""

    def setUp(self):
        self.root = os.path.join(WORK, "npm")
        shutil.rmtree(self.root, ignore_errors=True)
        self.bin, self.tmp, self.dest = (os.path.join(self.root, name) for name in ("bin", "tmp", "dest"))
        for folder in (self.bin, self.tmp):
            os.makedirs(folder)
        self.pid_file = os.path.join(self.root, "npm.pid")
        # As npm is called: `npm pack OPTION PACKAGE` in the folder it packs
        # into. Like npm, it keeps its error to itself when told --silent.
        with open(os.path.join(self.bin, "npm"), "w") as npm:
            npm.write('#!/bin/sh\necho $$ > "%s"\ncase "$FAKE_NPM" in\n'
                      '  hang) exec sleep 600 ;;\n'
                      '  fail) [ "$2" = --silent ] || echo "npm: no such package" >&2; exit 1 ;;\n'
                      '  *) echo "not the package" > "$3.tgz" ;;\nesac\n' % self.pid_file)
        os.chmod(os.path.join(self.bin, "npm"), 0o755)

    def fetch(self, way, behaviour, **extra):
        script = ('set -euo pipefail; source "$1"; gw_fetch_npm_files some-package@1.0.0 %s "$2" '
                  'lib/some.h %s lib/LICENSE; echo AFTER THE FETCH' % ("0" * 64, "1" * 64))
        env = dict(os.environ, PATH=self.bin + os.pathsep + os.environ["PATH"], TMPDIR=self.tmp, FAKE_NPM=behaviour,
                   TERM="xterm")
        return way(["bash", "-c", script, "fetch", COMMON, self.dest], env, **extra)

    def test_a_fetch_that_fails_leaves_no_temporary_folder(self):
        for behaviour, line in (("fail", "npm: no such package\nnpm could not fetch some-package@1.0.0"),
                                ("wrong tarball", "some-package@1.0.0 tarball hash mismatch")):
            with self.subTest(behaviour):
                run = self.fetch(terminal.piped, behaviour)
                self.assertNotEqual(run.status, 0, run.output)
                self.assertIn("== fetching some.h from some-package@1.0.0\n", run.output)
                self.assertIn(line, run.output)
                self.assertNotIn("AFTER THE FETCH", run.output)
                self.assertEqual(os.listdir(self.tmp), [])
                self.assertFalse(os.path.exists(self.dest))

    def test_stopping_the_script_stops_the_fetch_and_removes_its_folder(self):
        for name, way, stop, status in terminal.STOPS:
            with self.subTest(name):
                if os.path.exists(self.pid_file):
                    os.remove(self.pid_file)
                npm = []

                def fetching(output):
                    if not npm and read(self.pid_file):
                        npm.append(int(read(self.pid_file)))
                    return bool(npm)

                run = self.fetch(way, "hang", until=fetching, then=stop)
                self.assertTrue(npm, run.output)
                self.assertTrue(terminal.ended(npm[0]), "npm was left running")
                self.assertEqual(run.status, status, run.output)
                self.assertTrue(run.output.endswith("== stopped; the download of some-package@1.0.0 was stopped "
                                                    "with it\n"), run.output)
                self.assertEqual(os.listdir(self.tmp), [])


class AptPackages(unittest.TestCase):
    """The set-up's install of the missing Debian packages
    (gw_install_packages), with stand-ins for apt-get and dpkg-query first on
    the PATH: while another program holds the package manager's lock (here a
    lock the test holds on a file of its own, which the stand-in apt-get
    answers as apt-get answers the real one) it waits, saying so in one line,
    for a bounded time; the install shows its progress as a build does, a
    failure shows apt-get's own words, and a stop of the script stops it."""

    HELD = ("Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (apt-get)")

    def setUp(self):
        self.root = os.path.join(WORK, "apt")
        shutil.rmtree(self.root, ignore_errors=True)
        self.bin, self.build = os.path.join(self.root, "bin"), os.path.join(self.root, "build")
        os.makedirs(self.bin)
        self.lock_file, self.calls, self.pid_file = (os.path.join(self.root, name) for name in ("lock", "calls", "pid"))
        stand_ins = {
            # Every package counts as missing.
            "dpkg-query": "#!/bin/sh\nexit 1\n",
            "sudo": '#!/bin/sh\nexec "$@"\n',
            "npm": "#!/bin/sh\nexit 0\n",
            # As apt-get answers when another program holds its lock; an install
            # of two packages, FAKE_APT_SLOW seconds a step.
            "apt-get": '#!/bin/sh\necho "$*" >> "%s"\n'
                       'if ! flock -n "%s" true; then\n'
                       '  echo "E: %s" >&2\n'
                       '  echo "E: Unable to acquire the dpkg frontend lock (/var/lib/dpkg/lock-frontend), is another '
                       'process using it?" >&2\n  exit 100\nfi\n'
                       'case "$*" in *update*) echo "Get:1 http://deb.example bookworm InRelease"; exit 0 ;; esac\n'
                       'case "$FAKE_APT" in\n'
                       '  fail) echo "E: Unable to locate package no-such-package" >&2; exit 100 ;;\n'
                       '  hang) echo $$ > "%s"; exec sleep 600 ;;\nesac\n'
                       'echo "0 upgraded, 2 newly installed, 0 to remove and 0 not upgraded."\n'
                       'for step in "Get:1 http://deb.example a" "Get:2 http://deb.example b" "Unpacking a (1.0) ..." '
                       '"Unpacking b (1.0) ..." "Setting up a (1.0) ..." "Setting up b (1.0) ..."; do\n'
                       '  echo "$step"; sleep "${FAKE_APT_SLOW:-0}"\ndone\n'
                       % (self.calls, self.lock_file, self.HELD, self.pid_file),
        }
        for name, text in stand_ins.items():
            with open(os.path.join(self.bin, name), "w") as stand_in:
                stand_in.write(text)
            os.chmod(os.path.join(self.bin, name), 0o755)
        self.holder = None

    def tearDown(self):
        self.release()

    def hold_lock(self):
        self.holder = open(self.lock_file, "w")
        fcntl.flock(self.holder, fcntl.LOCK_EX)

    def release(self, *_):
        if self.holder:
            self.holder.close()
            self.holder = None

    def install(self, way, **extra):
        script = ('set -euo pipefail; source "$1"; GW_APT_PACKAGES=(pkg-a pkg-b); gw_install_packages; '
                  'echo AFTER THE INSTALL')
        env = dict(os.environ, PATH=self.bin + os.pathsep + os.environ["PATH"], GW_BUILD_ROOT=self.build,
                   TERM="xterm")
        for name in ("GW_PROGRESS_SECONDS", "GW_APT_LOCK_SECONDS", "FAKE_APT", "FAKE_APT_SLOW"):
            env.pop(name, None)
        env.update(extra.pop("env", {}))
        return way(["bash", "-c", script, "install", COMMON], env, **extra)

    def apt_calls(self):
        with open(self.calls) as calls:
            return ["install" if " install " in " %s " % line else "update" for line in calls.read().splitlines()]

    def test_waits_for_the_lock_in_one_line_then_installs(self):
        waiting = "== waiting for the package manager's lock (at most 10:00): %s\n" % self.HELD
        for way in (terminal.at_terminal, terminal.piped):
            with self.subTest(way=way.__name__):
                self.setUp()
                self.hold_lock()
                run = self.install(way, until=waiting.rstrip("\n"), then=self.release)
                self.assertEqual(run.status, 0, run.output)
                self.assertEqual(run.output.count(waiting), 1, run.output)
                self.assertTrue(run.output.endswith("AFTER THE INSTALL\n"), run.output)
                # The lists' update tried until the lock was free, the install once.
                calls = self.apt_calls()
                self.assertGreaterEqual(calls.count("update"), 2, calls)
                self.assertEqual(calls[-2:], ["update", "install"])
                with open(os.path.join(self.build, "packages.log")) as log:
                    self.assertIn("Setting up b (1.0) ...", log.read())

    def test_a_lock_held_past_the_wait_fails_in_one_line(self):
        self.hold_lock()
        run = self.install(terminal.piped, env={"GW_APT_LOCK_SECONDS": "3"})
        self.assertNotEqual(run.status, 0, run.output)
        self.assertIn("== waiting for the package manager's lock (at most 0:03): %s\n" % self.HELD, run.output)
        self.assertRegex(run.output, r"\n== the package manager's lock is still held after 0:0[3-9]: %s\n$"
                         % re.escape(self.HELD))
        self.assertNotIn("install", self.apt_calls())

    def test_the_install_shows_its_progress(self):
        run = self.install(terminal.piped, env={"GW_PROGRESS_SECONDS": "1", "FAKE_APT_SLOW": "1"})
        self.assertEqual(run.status, 0, run.output)
        self.assertIn("== installing: pkg-a pkg-b (output in %s/packages.log)\n" % self.build, run.output)
        self.assertNotIn("\r", run.output)
        steps = re.findall(r"^== \[(fetched [12]/2|unpacked [12]/2|set up [12]/2)\] \d+:\d\d$", run.output, re.M)
        self.assertGreaterEqual(len(steps), 3, run.output)
        self.assertTrue(any(step.startswith("unpacked") for step in steps), steps)
        run = self.install(terminal.at_terminal, env={"FAKE_APT_SLOW": "1"})
        self.assertEqual(run.status, 0, run.output)
        self.assertRegex(run.output, r"\r== \[unpacked [12]/2\] +\d+:\d\d ")
        self.assertTrue(run.output.endswith("AFTER THE INSTALL\n"), run.output)

    def test_a_failed_install_shows_what_apt_said(self):
        run = self.install(terminal.piped, env={"FAKE_APT": "fail"})
        self.assertNotEqual(run.status, 0, run.output)
        self.assertIn("E: Unable to locate package no-such-package\n", run.output)
        self.assertIn("the package install failed; apt-get's whole output is in %s/packages.log\n" % self.build,
                      run.output)
        self.assertNotIn("waiting", run.output)
        self.assertNotIn("AFTER THE INSTALL", run.output)

    def test_stopping_the_script_stops_the_install(self):
        for name, way, stop, status in terminal.STOPS:
            with self.subTest(name):
                self.setUp()
                apt = []

                def installing(output):
                    if not apt and read(self.pid_file):
                        apt.append(int(read(self.pid_file)))
                    return bool(apt)

                run = self.install(way, env={"FAKE_APT": "hang"}, until=installing, then=stop)
                self.assertTrue(apt, run.output)
                self.assertTrue(terminal.ended(apt[0]), "apt-get was left running")
                self.assertEqual(run.status, status, run.output)
                self.assertTrue(run.output.endswith("== stopped; the package install was stopped with it\n"),
                                run.output)


class ScriptSettings(unittest.TestCase):
    def setUp(self):
        self.root = os.path.join(WORK, "settings")
        shutil.rmtree(self.root, ignore_errors=True)
        os.makedirs(self.root)

    def scripts_environment(self, **extra):
        """The scripts' environment: an empty build root, and stand-ins for
        the set-up and the build (terminal.without_builds)."""
        return terminal.without_builds(os.path.join(WORK, "settings-bin"),
                                       environment(GW_BUILD_ROOT=self.root, **extra))

    def assert_every_script_refuses(self, variable, values, what):
        """Each script, called with arguments it answers at once (scripts/demo
        runs scripts/fly), refuses each value of the variable in one line,
        "VARIABLE must be WHAT", and sets nothing up."""
        scripts = [("fly", ["--list"]), ("demo", ["--list"]), ("test", ["nosuchstage"]), ("bench", []),
                   ("fuzz", []), ("package", [])]
        for value in values:
            for script, arguments in scripts:
                with self.subTest(variable=variable, value=value, script=script):
                    run = terminal.piped([os.path.join(SCRIPTS, script)] + arguments,
                                         self.scripts_environment(**{variable: value}))
                    self.assertEqual(run.status, 2, run.output)
                    self.assertEqual(run.output, "scripts/%s: %s must be %s, not '%s'; see scripts/%s --help\n"
                                     % (script, variable, what, value, script))
                    self.assertEqual(os.listdir(self.root), [])

    def test_a_job_count_that_is_no_number_stops_every_script_in_one_line(self):
        # Set but empty is refused like any other value.
        self.assert_every_script_refuses("GW_JOBS", ("0", "abc", "-2", "2 3", "10000", ""),
                                         "a number of parallel jobs from 1 to 9999")
        run = terminal.piped([os.path.join(SCRIPTS, "fly"), "--list"], environment(GW_JOBS="12"))
        self.assertEqual(run.status, 0, run.output)

    def test_warnings_as_errors_is_on_or_off_and_empty_is_the_default(self):
        # Any other word would be taken as OFF by the build, and rebuild it.
        self.assert_every_script_refuses("GW_WARNINGS_AS_ERRORS", ("maybe", "on", "off", "1", "ON "), "ON or OFF")
        for value in ("ON", "OFF", ""):
            with self.subTest(value=value):
                run = terminal.piped([os.path.join(SCRIPTS, "fly"), "--list"],
                                     self.scripts_environment(GW_WARNINGS_AS_ERRORS=value))
                self.assertEqual(run.status, 0, run.output)

    def test_every_wrong_call_is_answered_alike_before_anything_is_built(self):
        # A name is taken as it is written: an option or a pattern that would
        # match a known name is refused. Every wrong call is one line on
        # standard error, "scripts/NAME: what is wrong; see COMMAND --help",
        # with exit status 2, at a terminal as piped, and nothing is set up
        # or built.
        stages = "(stages: debug, asan, tsan, fuzz, package)"
        no_files, navaids_only = (os.path.join(WORK, name) for name in ("no-files", "navaids-only"))
        os.makedirs(os.path.join(navaids_only, "Resources/default data"), exist_ok=True)
        os.makedirs(no_files, exist_ok=True)
        with open(os.path.join(navaids_only, "Resources/default data/earth_nav.dat"), "w") as navaids:
            navaids.write("I\n1150 Version\n99\n")
        seconds = "takes a whole number of seconds from 1 to 999999999, not"
        refused = [
            ("test", ["d.*"], {}, "unknown stage 'd.*' %s" % stages),
            ("test", ["--version"], {}, "unknown stage '--version' %s" % stages),
            # libFuzzer reads 0 as no limit at all.
            ("test", ["fuzz"], {"GW_FUZZ_SECONDS": "0"}, "GW_FUZZ_SECONDS %s '0'" % seconds),
            ("test", ["debug", "fuzz"], {"GW_FUZZ_SECONDS": "20s"}, "GW_FUZZ_SECONDS %s '20s'" % seconds),
            ("test", ["fuzz"], {"GW_FUZZ_SECONDS": ""}, "GW_FUZZ_SECONDS %s ''" % seconds),
            ("bench", ["a.*"], {}, "unknown benchmark 'a.*' (benchmarks: analysis, conditions, "),
            ("fuzz", ["s.*", "5"], {}, "unknown fuzz target 's.*' (targets: aircraft_profile, "),
            ("fuzz", ["all"], {}, "all needs SECONDS, how long to fuzz"),
            ("fuzz", ["semver"], {}, "semver needs SECONDS, how long to fuzz"),
            ("fuzz", ["semver", "0"], {}, "SECONDS %s '0'" % seconds),
            ("fuzz", ["all", "5s"], {}, "SECONDS %s '5s'" % seconds),
            ("fuzz", ["all", "05"], {}, "SECONDS %s '05'" % seconds),
            ("fuzz", ["all", "1234567890"], {}, "SECONDS %s '1234567890'" % seconds),
            ("fuzz", ["all", "5", "-j", "0"], {}, "-j takes a number of parallel jobs from 1 to 9999, not '0'"),
            ("fuzz", ["all", "5", "-j"], {}, "-j takes a number of parallel jobs from 1 to 9999, not ''"),
            ("fuzz", ["semver", "5", "10"], {}, "unexpected argument '10' after SECONDS"),
            ("fuzz", ["semver", "5", "-j", "2"], {}, "unexpected argument '-j' after SECONDS"),
            ("package", ["--version"], {}, "unexpected argument '--version' (it takes none)"),
            # A benchmark's options, checked as its help and the benchmark
            # library's own list of flags (bench/library-flags.txt) give them;
            # the answer points to the benchmark's help.
            ("bench", ["semver", "--bogus"], {}, "semver does not take '--bogus'"),
            ("bench", ["semver", "--benchmark_filtr=BM"], {}, "semver does not take '--benchmark_filtr=BM'"),
            ("bench", ["semver", "--benchmark_filter"], {},
             "--benchmark_filter needs a value, as in --benchmark_filter=<regex>"),
            ("bench", ["semver", "--benchmark_format=xml"], {}, "--benchmark_format takes console, json or csv, not 'xml'"),
            ("bench", ["semver", "--benchmark_list_tests=yes"], {}, "--benchmark_list_tests takes true or false, not 'yes'"),
            ("bench", ["semver", "--benchmark_repetitions=two"], {},
             "--benchmark_repetitions takes a whole number from 1 up, not 'two'"),
            ("bench", ["semver", "--benchmark_min_time=0.5s"], {},
             "--benchmark_min_time takes a number of seconds from 0.01 up, not '0.5s'"),
            # Taken by the library, but measuring nothing or one iteration only.
            ("bench", ["semver", "--benchmark_repetitions=0"], {},
             "--benchmark_repetitions takes a whole number from 1 up, not '0'"),
            ("bench", ["conditions", "--benchmark_repetitions=3", "--benchmark_min_time=0"], {},
             "--benchmark_min_time takes a number of seconds from 0.01 up, not '0'"),
            ("bench", ["semver", "--benchmark_min_time=0.009"], {},
             "--benchmark_min_time takes a number of seconds from 0.01 up, not '0.009'"),
            ("bench", ["semver", "--benchmark_min_warmup_time=x"], {},
             "--benchmark_min_warmup_time takes a number of seconds, not 'x'"),
            ("bench", ["flight", "--benchmark_filter=BM"], {}, "flight does not take '--benchmark_filter=BM'"),
            ("bench", ["navdata", "--sim-root", ""], {}, "--sim-root needs a value, not an empty one"),
            # A folder without the files it would load leaves no figure.
            ("bench", ["navdata", "--sim-root", "/nonexistent"], {}, "not a folder: /nonexistent"),
            ("bench", ["navdata", "--sim-root", no_files], {}, "no navigation files in %s (neither " % no_files),
            ("bench", ["navdata", "--sim-root", navaids_only], {}, "no airport file in %s (" % navaids_only),
        ]
        for script, arguments, env, problem in refused:
            command = "scripts/" + script + (" " + arguments[0] if script == "bench" and len(arguments) > 1 else "")
            for way in (terminal.at_terminal, terminal.piped):
                with self.subTest(script=script, arguments=arguments, env=env, way=way.__name__):
                    run = way([os.path.join(SCRIPTS, script)] + arguments, self.scripts_environment(**env))
                    self.assertEqual(run.status, 2, run.output)
                    self.assertTrue(run.output.startswith("scripts/%s: %s" % (script, problem)), run.output)
                    self.assertTrue(run.output.endswith("; see %s --help\n" % command), run.output)
                    self.assertEqual(run.output.count("\n"), 1, run.output)
                    self.assertEqual(os.listdir(self.root), [])
            with self.subTest(script=script, arguments=arguments, env=env, stream="standard error"):
                run = subprocess.run([os.path.join(SCRIPTS, script)] + arguments,
                                     env=self.scripts_environment(**env), stdin=subprocess.DEVNULL,
                                     capture_output=True, text=True, timeout=terminal.HANG)
                self.assertEqual((run.returncode, run.stdout), (2, ""))
                self.assertTrue(run.stderr.startswith("scripts/%s: " % script), run.stderr)

    def test_help_and_lists_are_answered_at_once(self):
        # Alone, scripts/fuzz lists its targets, as scripts/bench lists its benchmarks.
        listed = subprocess.run([os.path.join(SCRIPTS, "fuzz")], env=self.scripts_environment(),
                                stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=terminal.HANG)
        self.assertEqual((listed.returncode, listed.stderr), (0, ""))
        self.assertRegex(listed.stdout, r"^usage: scripts/fuzz .*\ntargets:\n(  [a-z_]+\n)+$")
        for script in ("test", "bench", "fuzz", "package", "demo"):
            for option in ("--help", "-h"):
                with self.subTest(script=script, option=option):
                    run = terminal.piped([os.path.join(SCRIPTS, script), option], self.scripts_environment())
                    self.assertEqual(run.status, 0, run.output)
                    with open(os.path.join(SCRIPTS, script)) as source:
                        first_comment = source.read().splitlines()[1][2:]
                    self.assertTrue(run.output.startswith(first_comment + "\n"), run.output)
                    # What a wrong GW_JOBS points to.
                    self.assertTrue(run.output.endswith("\nGW_JOBS=N caps the parallel jobs of the builds "
                                                        "(1 to 9999; default: one per core).\n"), run.output)
                    self.assertEqual(os.listdir(self.root), [])

    def test_the_release_says_when_its_contact_address_is_a_placeholder(self):
        os.makedirs(os.path.join(self.root, "package"))
        cases = [("glideward@example.com", True), ("you@Example.ORG", True), ("ops@example.net", True),
                 ("pilot@airline.aero", False), ("someone@example.com.au", False)]
        for address, placeholder in cases:
            with self.subTest(address):
                with open(os.path.join(self.root, "package", "CMakeCache.txt"), "w") as cache:
                    cache.write("GW_CONTACT_ADDRESS:STRING=%s\nGW_REPORT_SEED:STRING=4711\n" % address)
                run = terminal.piped(["bash", "-c", 'set -euo pipefail; source "$1"; gw_contact_note; echo END',
                                      "note", COMMON], environment(GW_BUILD_ROOT=self.root))
                self.assertEqual(run.status, 0, run.output)
                if placeholder:
                    self.assertRegex(run.output, r"^== note: the contact address is the placeholder %s; .*"
                                     r"cmake -DGW_CONTACT_ADDRESS=.* %s/package .*\nEND\n$" % (address, self.root))
                else:
                    self.assertEqual(run.output, "END\n")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
