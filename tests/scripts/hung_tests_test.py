#!/usr/bin/env python3
"""How scripts/test names a test that ran past its time limit and leaves it
out of the later stages (gw_note_hung_tests in scripts/lib/ctest.sh), on a
tiny suite of its own (fake_hangs/) run by the real ctest as scripts/test
runs it: one line names the test, its run and its limit, and a later run
leaves out exactly that test.
    hung_tests_test.py COMMON_SH CTEST_SH FAKE_HANGS_SOURCE WORK_FOLDER"""
import os
import re
import shutil
import subprocess
import sys
import unittest

import terminal

COMMON, CTEST, SOURCE, WORK = sys.argv[1:5]
FOLDER = os.path.join(WORK, "fake_hangs")
STUCK = "Stuck/Case.Waits/1  # GetParam() = (a.b)"

# Two runs of the suite, as two stages of scripts/test: the second leaves out
# what hung in the first.
SCRIPT = """set -euo pipefail; source "$1"; source "$2"
gw_run_ctest "$3/first.log" ctest --test-dir "$3" --output-on-failure -j 2 || echo "FIRST RUN: $?"
gw_note_hung_tests first "$3/first.log"
gw_run_ctest "$3/second.log" ctest --test-dir "$3" --output-on-failure -j 2 -E "$GW_HUNG_PATTERN"
printf 'HUNG: %s\\n' "${GW_HUNG_TESTS[@]}"
"""


class HungTests(unittest.TestCase):
    def setUp(self):
        shutil.rmtree(WORK, ignore_errors=True)
        os.makedirs(WORK)
        subprocess.run(["cmake", "-S", SOURCE, "-B", FOLDER], check=True, stdout=subprocess.DEVNULL)

    def test_a_test_past_its_limit_is_named_and_left_out_of_the_next_run(self):
        run = terminal.piped(["bash", "-c", SCRIPT, "script", COMMON, CTEST, FOLDER], dict(os.environ))
        self.assertEqual(run.status, 0, run.output)
        self.assertIn("FIRST RUN: 8", run.output)
        # The first run stopped it at its limit, with its output.
        stopped = re.search(r"Test +#1: %s \.+\*\*\*Timeout +(2\.\d+) sec\noutput of the stuck test\n"
                            % re.escape(STUCK), run.output)
        self.assertTrue(stopped, run.output)
        self.assertEqual(re.findall(r"== HUNG in first: (.*) ran past its time limit \(([\d.]+) s\) and was stopped",
                                    run.output), [(STUCK, stopped[1])])
        # The second ran every other test.
        with open(os.path.join(FOLDER, "second.log")) as log:
            second = log.read()
        self.assertEqual(sorted(re.findall(r"Test +#\d: (.*?) \.+ +Passed", second)),
                         sorted(["Stuck/Case.Waits/10  # GetParam() = (a.b)",
                                 "Stuck/Case.Waits/1  # GetParam() = (aXb)",
                                 "Stuck/CaseXWaits/1  # GetParam() = (a.b)"]), second)
        self.assertIn("100% tests passed, 0 tests failed out of 3", second)
        self.assertTrue(run.output.endswith("HUNG: %s (first)\n" % STUCK), run.output)

    def test_a_program_run_whole_past_its_limit_is_named_with_the_test_it_was_running(self):
        # ctest's output of a test program run whole that it stopped, beside
        # one that passed: the stopped one had begun its second test.
        log = os.path.join(WORK, "whole.log")
        with open(log, "w") as out:
            out.write("""    Start 2: whole.other_tests
    Start 1: whole.stuck_tests
1/2 Test #2: whole.other_tests ................   Passed    0.50 sec
2/2 Test #1: whole.stuck_tests ................***Timeout 900.03 sec
[==========] Running 3 tests from 2 test suites.
[ RUN      ] Quick.Passes
[       OK ] Quick.Passes (0 ms)
[ RUN      ] Stuck/Case.Waits/1

50% tests passed, 1 tests failed out of 2

The following tests FAILED:
	  1 - whole.stuck_tests (Timeout)
""")
        script = """set -euo pipefail; source "$1"; source "$2"
gw_note_hung_tests asan "$3"
printf 'HUNG: %s\\n' "${GW_HUNG_TESTS[@]}"
printf 'PATTERN: %s\\nFILTER: %s\\n' "$GW_HUNG_PATTERN" "$GW_HUNG_GTEST_NAMES"
"""
        run = terminal.piped(["bash", "-c", script, "script", COMMON, CTEST, log], dict(os.environ))
        self.assertEqual(run.status, 0, run.output)
        self.assertIn("== HUNG in asan: whole.stuck_tests ran past its time limit (900.03 s) and was stopped, "
                      "in Stuck/Case.Waits/1\n", run.output)
        self.assertIn("HUNG: whole.stuck_tests (Stuck/Case.Waits/1) (asan)\n", run.output)
        # Later stages leave the test out: its CTest test of its own (with or
        # without what ctest adds to a parameterised test's name), and its
        # run within a whole program.
        pattern = re.search(r"^PATTERN: (.*)$", run.output, re.M)[1]
        for name, left_out in (("whole.stuck_tests", True), ("Stuck/Case.Waits/1", True),
                               ("Stuck/Case.Waits/1  # GetParam() = (a.b)", True),
                               ("Stuck/Case.Waits/10", False), ("Quick.Passes", False)):
            self.assertEqual(bool(re.search(pattern, name)), left_out, name)
        self.assertIn("FILTER: whole.stuck_tests:Stuck/Case.Waits/1\n", run.output)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
