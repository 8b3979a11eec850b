#!/usr/bin/env python3
"""scripts/demo as typed at a terminal and piped into a file, in the build
folder the scripts made: it sets up, builds (nothing is left to build) and
flies, and the summary says that the flight's online services were pointed
at a closed port on this machine. A flight of scripts/fly stopped with
Ctrl-C at the terminal, a kill or a hang-up removes what it wrote, every
folder level it made included. The frame time is coarse so
that the flights are short.
    demo_test.py SOURCE_DIR BUILD_ROOT WORK_FOLDER"""
import os
import re
import shutil
import signal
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


    def test_a_stop_signal_stops_the_flight_and_removes_what_it_wrote(self):
        flights = os.path.join(BUILD_ROOT, "debug", "flights")
        made, callers, deep = (os.path.join(WORK, name) for name in ("made", "callers", "deep"))
        os.makedirs(callers)
        # The signal, as the line names it, and how it is sent.
        ctrl_c = (signal.SIGINT, "Ctrl-C (SIGINT)", lambda pid, master: os.write(master, b"\x03"))
        kill = (signal.SIGTERM, "a kill (SIGTERM)", lambda pid, master: os.kill(pid, signal.SIGTERM))
        hang_up = (signal.SIGHUP, "the terminal's closing (SIGHUP)", lambda pid, master: os.kill(pid, signal.SIGHUP))
        made_levels = [os.path.join(deep, "a", "b"), os.path.join(deep, "a"), deep]
        callers_levels = [os.path.join(callers, "a", "b"), os.path.join(callers, "a")]
        # The flights' folder goes with the flight's when the flight made it.
        flights_existed = os.path.isdir(flights)
        fresh = "its folder %s/XGAA-27R-ils-landing-N %s removed" % (
            flights, "was" if flights_existed else "and the folders it made for it (%s) were" % flights)
        cases = [
            ("a folder it makes", ["--out", made], ctrl_c, "its folder %s was removed" % made),
            ("the caller's empty folder", ["--out", callers], ctrl_c, "what it wrote into %s was removed" % callers),
            ("a fresh folder among the flights", [], ctrl_c, fresh),
            # Every level it made goes; the caller's folder above them stays.
            ("three levels it makes", ["--out", made_levels[0]], ctrl_c,
             "its folder %s and the folders it made for it (%s, %s) were removed" % tuple(made_levels)),
            ("two levels in the caller's folder, killed", ["--out", callers_levels[0]], kill,
             "its folder %s and the folders it made for it (%s) were removed" % tuple(callers_levels)),
            ("a folder it makes, hung up", ["--out", made], hang_up, "its folder %s was removed" % made),
        ]
        for name, arguments, (signal_number, signal_name, stop), removed in cases:
            with self.subTest(name):
                flown_before = entries(flights)
                # Stopped in mid-flight, with trace.csv being written.
                run = terminal.at_terminal([os.path.join(SOURCE, "scripts/fly"), "--dt", "0.05"] + arguments,
                                           environment(), until="s  approach", then=stop)
                self.assertEqual(run.status, 128 + signal_number, run.output[-2000:])
                line = re.escape("\nfly: the flight was stopped by %s; %s\n" % (signal_name, removed))
                self.assertRegex(run.output, line.replace("ils\\-landing\\-N", r"ils\-landing\-\d+") + "$")
                self.assertNotIn("flew ils-landing", run.output)
                self.assertFalse(os.path.exists(made))
                self.assertFalse(os.path.exists(deep))
                self.assertEqual(entries(callers), [])
                self.assertEqual(entries(flights), flown_before)
                self.assertEqual(os.path.isdir(flights), flights_existed)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
