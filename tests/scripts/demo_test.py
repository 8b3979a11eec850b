#!/usr/bin/env python3
"""scripts/demo as typed at a terminal and piped into a file, in the build
folder the scripts made: it sets up, builds (nothing is left to build) and
flies, and the summary says that the flight's online services were pointed
at a closed port on this machine. A flight of scripts/fly stopped with
Ctrl-C at the terminal removes what it wrote. The frame time is coarse so
that the flights are short.
    demo_test.py SOURCE_DIR BUILD_ROOT WORK_FOLDER"""
import os
import re
import shutil
import sys
import unittest

import terminal

SOURCE, BUILD_ROOT, WORK = sys.argv[1:4]


def environment():
    """As a person's shell has it: no server of their own for the plug-in."""
    env = dict(os.environ, GW_BUILD_ROOT=BUILD_ROOT, TERM="xterm")
    env.pop("GLIDEWARD_RAW_FILE_HOST", None)
    return env


def entries(folder):
    return sorted(os.listdir(folder)) if os.path.isdir(folder) else []


class Demo(unittest.TestCase):
    def setUp(self):
        shutil.rmtree(WORK, ignore_errors=True)
        os.makedirs(WORK)

    def test_at_a_terminal_and_piped(self):
        env = environment()
        for way in (terminal.at_terminal, terminal.piped):
            with self.subTest(way.__name__):
                out = os.path.join(WORK, way.__name__)
                run = way([os.path.join(SOURCE, "scripts/demo"), "--dt", "0.1", "--out", out], env)
                self.assertEqual(run.status, 0, run.output)
                self.assertIn("== building debug: glideward-fly (output in %s/debug/build.log)" % BUILD_ROOT,
                              run.output)
                self.assertIn("== built debug in ", run.output)
                self.assertIn("flew ils-landing at XGAA runway 27R", run.output)
                self.assertIn("\n  online services  127.0.0.1:1, a closed port on this machine: nothing was sent "
                              "(the \"HTTP:\" ERROR lines in Log.txt are expected)\n", run.output)
                self.assertTrue(os.path.exists(os.path.join(out, "trace.csv")))
                # Piped, no line is rewritten in place.
                self.assertEqual("\r" in run.output, way is terminal.at_terminal, run.output[-3000:])


    def test_ctrl_c_stops_the_flight_and_removes_what_it_wrote(self):
        flights = os.path.join(BUILD_ROOT, "debug", "flights")
        made, callers = os.path.join(WORK, "made"), os.path.join(WORK, "callers")
        os.makedirs(callers)
        cases = [
            ("a folder it makes", ["--out", made], "its folder %s was removed" % re.escape(made)),
            ("the caller's empty folder", ["--out", callers], "what it wrote into %s was removed" % re.escape(callers)),
            ("a fresh folder among the flights", [], r"its folder %s/XGAA-27R-ils-landing-\d+ was removed"
             % re.escape(flights)),
        ]
        for name, arguments, removed in cases:
            with self.subTest(name):
                flown_before = entries(flights)
                # Stopped in mid-flight, with trace.csv being written.
                run = terminal.at_terminal([os.path.join(SOURCE, "scripts/fly"), "--dt", "0.05"] + arguments,
                                           environment(), until="s  approach",
                                           then=lambda pid, master: os.write(master, b"\x03"))
                self.assertEqual(run.status, 130, run.output[-2000:])
                self.assertRegex(run.output, r"\nfly: the flight was stopped by Ctrl-C \(SIGINT\); %s\n$" % removed)
                self.assertNotIn("flew ils-landing", run.output)
                self.assertFalse(os.path.exists(made))
                self.assertEqual(entries(callers), [])
                self.assertEqual(entries(flights), flown_before)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
