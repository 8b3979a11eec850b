#!/usr/bin/env python3
"""scripts/demo as typed at a terminal and piped into a file, in the build
folder the scripts made: it sets up, builds (nothing is left to build) and
flies, and the summary says that the flight's online services were pointed
at a closed port on this machine. The frame time is coarse so that the
flights are short.
    demo_test.py SOURCE_DIR BUILD_ROOT WORK_FOLDER"""
import os
import shutil
import sys
import unittest

import terminal

SOURCE, BUILD_ROOT, WORK = sys.argv[1:4]


class Demo(unittest.TestCase):
    def test_at_a_terminal_and_piped(self):
        shutil.rmtree(WORK, ignore_errors=True)
        os.makedirs(WORK)
        env = dict(os.environ, GW_BUILD_ROOT=BUILD_ROOT, TERM="xterm")
        for way in (terminal.at_terminal, terminal.piped):
            with self.subTest(way.__name__):
                out = os.path.join(WORK, way.__name__)
                run = way([os.path.join(SOURCE, "scripts/demo"), "--dt", "0.5", "--out", out], env)
                self.assertEqual(run.status, 0, run.output)
                self.assertIn("== building debug: glideward-fly (output in %s/debug/build.log)" % BUILD_ROOT,
                              run.output)
                self.assertIn("== built debug in ", run.output)
                self.assertIn("flew ils-landing at XGAA runway 27R", run.output)
                self.assertIn("\n  online services  127.0.0.1:1, a closed port on this machine: nothing was sent\n",
                              run.output)
                self.assertTrue(os.path.exists(os.path.join(out, "trace.csv")))
                # Piped, no line is rewritten in place.
                self.assertEqual("\r" in run.output, way is terminal.at_terminal, run.output[-3000:])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
