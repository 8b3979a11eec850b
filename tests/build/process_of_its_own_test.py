#!/usr/bin/env python3
"""The tests' main (tests/support/TestMain.cpp), on a sample program whose
tests of Alone need a process of their own: run whole, shuffled, repeated or
filtered, each of those tests runs in a new process of the program, started
as the program was, unless it is the only test selected (as CTest runs every
test); the others run together in the program's process; a failure or a
crash of a test in its own process fails the run and is named.

    process_of_its_own_test.py SAMPLE_PROGRAM [sanitized]

"sanitized": the sample is built with AddressSanitizer, whose abort handler
reports an abort and ends the process with status 1.
"""
import os
import re
import subprocess
import sys
import unittest

PROGRAM = sys.argv[1]
ABORT_ENDING = "exit status 1" if sys.argv[2:] == ["sanitized"] else "killed by signal 6"
ALONE = ["Alone.First", "Alone.Second", "Alone.FailsOrAbortsWhenAsked"]
TOGETHER = ["Together.LeavesItsWorkingFolderAndEnvironmentChanged", "Together.RunsBesideOthers"]


def run(arguments, **environment):
    """The program run by a relative path from its folder; its status, its
    output, its process ID and the processes each test ran in (a test run
    twice ran in two)."""
    folder, name = os.path.split(PROGRAM)
    for variable in ("GTEST_FILTER", "GTEST_REPEAT", "GTEST_SHUFFLE", "GTEST_OUTPUT"):
        os.environ.pop(variable, None)
    process = subprocess.Popen(["./" + name] + arguments, cwd=folder, env=dict(os.environ, **environment),
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    output, _ = process.communicate(timeout=120)
    places = {}
    for test, pid in re.findall(r"^SAMPLE (\S+) in (\d+)$", output, re.M):
        places.setdefault(test, []).append(int(pid))
    return process.returncode, output, process.pid, places


class ProcessOfItsOwn(unittest.TestCase):
    def test_run_whole_shuffled_or_repeated_each_alone_test_has_a_process_of_its_own(self):
        for arguments, rounds in (([], 1), (["--gtest_shuffle", "--gtest_random_seed=3"], 1),
                                  (["--gtest_shuffle", "--gtest_random_seed=11"], 1), (["--gtest_repeat=2"], 2)):
            with self.subTest(arguments=arguments):
                status, output, pid, places = run(arguments)
                self.assertEqual(status, 0, output)
                self.assertEqual(sorted(places), sorted(ALONE + TOGETHER), output)
                for test in TOGETHER:
                    self.assertEqual(places[test], [pid] * rounds, output)
                processes = [place for test in ALONE for place in places[test]]
                self.assertEqual(len(processes), len(ALONE) * rounds, output)
                self.assertNotIn(pid, processes, output)
                self.assertEqual(len(set(processes)), len(processes), output)
                for test in ALONE:
                    self.assertEqual(output.count(f"[ PROCESS  ] {test}, in a process of its own\n"), rounds, output)
                self.assertIn(f"[==========] {len(ALONE) * rounds} tests ran, each in a process of its own.", output)
                self.assertIn("Note: 3 tests keep process-wide state; each runs after the others in a new "
                              "process of this program.", output)

    def test_a_filter_chooses_the_tests_as_google_test_does(self):
        cases = [
            # arguments, environment, tests run in the program's process, tests run alone
            (["--gtest_filter=Alone.Second", "--gtest_also_run_disabled_tests"], {}, ["Alone.Second"], []),
            ([], {"GTEST_FILTER": "Alone.First"}, ["Alone.First"], []),
            (["--gtest_filter=Alone.*"], {}, [], ALONE),
            (["--gtest_filter=Alone.F*:Together.R?nsBesideOthers"], {}, ["Together.RunsBesideOthers"],
             ["Alone.First", "Alone.FailsOrAbortsWhenAsked"]),
            (["--gtest_filter=-Alone.First:Together.*"], {}, [], ["Alone.Second", "Alone.FailsOrAbortsWhenAsked"]),
            (["--gtest_filter=*-Alone.First"], {}, TOGETHER, ["Alone.Second", "Alone.FailsOrAbortsWhenAsked"]),
            (["--gtest_also_run_disabled_tests", "--gtest_filter=Alone.*"], {}, [],
             ALONE + ["Alone.DISABLED_RunsOnlyWhenAsked"]),
            (["--gtest_filter=Alone.DISABLED_RunsOnlyWhenAsked"], {}, [], []),
            (["--gtest_filter=Nothing.*"], {}, [], []),
        ]
        for arguments, environment, here, alone in cases:
            with self.subTest(arguments=arguments, environment=environment):
                status, output, pid, places = run(arguments, **environment)
                self.assertEqual(status, 0, output)
                self.assertEqual(sorted(places), sorted(here + alone), output)
                for test in here:
                    self.assertEqual(places[test], [pid], output)
                for test in alone:
                    self.assertNotEqual(places[test], [pid], output)
                    self.assertIn(f"[ PROCESS  ] {test}, in a process of its own\n", output)
                self.assertEqual("[ PROCESS  ]" in output, bool(alone), output)

    def test_a_test_that_fails_or_ends_its_process_fails_the_run_by_name(self):
        for environment, ending in (({"SAMPLE_FAIL": "1"}, "exit status 1"),
                                    ({"SAMPLE_ABORT": "1"}, ABORT_ENDING)):
            with self.subTest(environment=environment):
                status, output, _, places = run([], **environment)
                self.assertEqual(status, 1, output)
                self.assertEqual(sorted(places), sorted(ALONE + TOGETHER), output)
                self.assertIn(f"[  FAILED  ] Alone.FailsOrAbortsWhenAsked ({ending})\n", output)
                self.assertIn("[  PASSED  ] 2 tests.\n[  FAILED  ] 1 test, listed below:", output)

    def test_a_pattern_that_names_no_test_fails_the_run_before_any_test(self):
        status, output, _, places = run([], SAMPLE_UNKNOWN_PATTERN="1")
        self.assertEqual(status, 1, output)
        self.assertEqual(places, {}, output)
        self.assertIn('The tests that need a process of their own, "Nobody.*", are no tests of this program.',
                      output)

    def test_a_listing_runs_nothing(self):
        status, output, _, places = run(["--gtest_list_tests"])
        self.assertEqual(status, 0, output)
        self.assertEqual(places, {}, output)
        self.assertIn("Alone.\n  First\n", output)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
