#!/usr/bin/env python3
"""The scripts' test runner (gw_run_ctest in scripts/lib/ctest.sh), run as
scripts/test runs it (bash with set -euo pipefail) at a terminal and piped,
on a tiny suite of its own (fake_tests/) run by the real ctest: at a terminal
one moving progress line and each failure in full, piped every line, the
whole output in the log either way, and Ctrl-C stops the tests.
    ctest_helper_test.py COMMON_SH CTEST_SH FAKE_TESTS_SOURCE WORK_FOLDER"""
import os
import re
import shutil
import subprocess
import sys
import unittest

import terminal

COMMON, CTEST, SOURCE, WORK = sys.argv[1:5]
FOLDER = os.path.join(WORK, "fake_tests")
LOG = os.path.join(FOLDER, "ctest.log")
HANG_PID = os.path.join(FOLDER, "hang.pid")


def runner(command):
    """The runner as scripts/test calls it, running COMMAND; AFTER THE TESTS
    shows that the script went on, with the command's status."""
    script = ('set -euo pipefail; source "$1"; source "$2"; status=0; '
              'gw_run_ctest "$3" "${@:4}" || status=$?; echo "AFTER THE TESTS: $status"')
    return ["bash", "-c", script, "runner", COMMON, CTEST, LOG] + command


def helper(*selection):
    """ctest on the tests SELECTION picks, as scripts/test runs it."""
    return runner(["ctest", "--test-dir", FOLDER, "--output-on-failure", "-j", "2"] + list(selection))


def environment():
    return dict(os.environ, GW_JOBS="2", TERM="xterm")


def screen(output):
    """The lines a terminal is left showing: each carriage return goes back
    to the line's start, and what follows writes over what was there."""
    lines = []
    for written in output.split("\n"):
        line = ""
        for part in written.split("\r"):
            line = part + line[len(part):]
        lines.append(line.rstrip())
    return [line for line in lines if line]


def read(path):
    try:
        with open(path) as f:
            return f.read()
    except FileNotFoundError:
        return ""


class CtestHelper(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        shutil.rmtree(WORK, ignore_errors=True)
        os.makedirs(WORK)
        subprocess.run(["cmake", "-S", SOURCE, "-B", FOLDER], check=True, stdout=subprocess.DEVNULL)

    def test_at_a_terminal_one_progress_line_and_each_failure_in_full(self):
        summary = [r"Total Test time \(real\) = +[\d.]+ sec", "The following tests did not run:",
                   r"\s+5 - skip \(Skipped\)"]
        cases = [
            # name, tests picked, ctest's status, tests started, what the terminal is left showing
            ("one fails", ["-E", "^hang$"], 8, 6,
             [r"[1-6]/6 Test +#6: fail \.+\*\*\*Failed +[\d.]+ sec", "fail: on its (output|errors)",
              "fail: on its (output|errors)", "83% tests passed, 1 tests failed out of 6"] + summary
             + ["The following tests FAILED:", r"\s+6 - fail \(Failed\)", "Errors while running CTest"]),
            ("all pass", ["-R", "^(pass_|skip)"], 0, 5, ["100% tests passed, 0 tests failed out of 5"] + summary),
        ]
        for name, selection, status, started, shown in cases:
            with self.subTest(name):
                run = terminal.at_terminal(helper(*selection), environment())
                self.assertEqual(run.status, 0, run.output)
                progress = re.findall(r"\r== (\[[a-z0-9/]+\]) +(\d+:\d\d) ", run.output)
                self.assertIn("[starting]", [step for step, _ in progress], run.output)
                self.assertTrue(any(re.fullmatch(r"\[[1-6]/%d\]" % started, step) for step, _ in progress),
                                progress)
                # What stays: each failure with its output and ctest's summary;
                # nothing of the tests that started, passed or were skipped,
                # nor of the progress line.
                lines = screen(run.output)
                expected = shown + ["AFTER THE TESTS: %d" % status]
                self.assertEqual(len(lines), len(expected), lines)
                for line, pattern in zip(lines, expected):
                    self.assertRegex(line, "^%s$" % pattern, lines)
                if status:
                    self.assertEqual(sorted(lines[1:3]), ["fail: on its errors", "fail: on its output"])
                # The log holds the whole output, with the line the stage counts from.
                log = read(LOG)
                self.assertEqual(len(re.findall(r"^ +Start +\d: ", log, re.MULTILINE)), started, log)
                self.assertEqual(len(re.findall(r"Test +#\d: pass_\d \.+   Passed", log)), 4, log)
                self.assertIn("\n%s\n" % [line for line in shown if "% tests passed" in line][0], log)

    def test_at_a_terminal_a_line_in_pieces_and_a_last_line_without_its_end(self):
        # Lines as a slow writer may hand them over: a failure's output line
        # in two pieces more than a second apart, the last line unended.
        pieces = ("printf '    Start 1: a\\n1/1 Test #1: a ...***Failed  0.1 sec\\nhalf'; sleep 1.5; "
                  "printf ' and whole\\n    Start 2: b\\nno end'; exit 3")
        run = terminal.at_terminal(runner(["sh", "-c", pieces]), environment())
        self.assertEqual(run.status, 0, run.output)
        self.assertEqual(screen(run.output), ["1/1 Test #1: a ...***Failed  0.1 sec", "half and whole", "no end",
                                              "AFTER THE TESTS: 3"], run.output)
        self.assertEqual(read(LOG), "    Start 1: a\n1/1 Test #1: a ...***Failed  0.1 sec\nhalf and whole\n"
                                    "    Start 2: b\nno end")

    def test_piped_every_line(self):
        run = terminal.piped(helper("-E", "^hang$"), environment())
        self.assertEqual(run.status, 0, run.output)
        self.assertNotIn("\r", run.output)
        self.assertEqual(run.output, read(LOG) + "AFTER THE TESTS: 8\n")
        self.assertEqual(len(re.findall(r"^ +Start +\d: ", run.output, re.MULTILINE)), 6, run.output)

    def test_ctrl_c_at_a_terminal_stops_the_tests(self):
        if os.path.exists(HANG_PID):
            os.remove(HANG_PID)
        test = []

        def clock_moved_while_the_test_runs(output):
            # Once the test has started, ctest writes nothing until it ends:
            # the progress line's clock moves on its own (it was drawn with
            # two times since).
            if not test:
                if not read(HANG_PID).strip():
                    return False
                test.extend([int(read(HANG_PID)), len(output)])
            return len(set(re.findall(r"\r== \[starting\] +(\d+:\d\d) ", output[test[1]:]))) >= 2

        run = terminal.at_terminal(helper("-R", "^hang$"), environment(), until=clock_moved_while_the_test_runs,
                                   then=lambda pid, master: os.write(master, b"\x03"))
        self.assertTrue(test, run.output)
        self.assertTrue(terminal.ended(test[0]), "the test was left running")
        self.assertEqual(run.status, 130, run.output)
        self.assertTrue(run.output.endswith("\n== stopped; the tests were stopped with it\n"), run.output)
        self.assertNotIn("AFTER THE TESTS", run.output)

if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
