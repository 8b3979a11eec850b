#!/usr/bin/env python3
"""scripts/fly --help and --list (and scripts/demo's) answer at once, before
anything is set up or built, at a terminal and piped, and say what the fly
command itself says.
    fly_texts_test.py SOURCE_DIR GLIDEWARD_FLY WORK_FOLDER"""
import os
import shutil
import subprocess
import sys
import unittest

import terminal

SOURCE, FLY, WORK = sys.argv[1:4]
# The build folder the command was built in (its default plug-in and flights).
TREE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(FLY))))


def environment(build_root):
    return dict(os.environ, GW_BUILD_ROOT=build_root, TERM="xterm")


class FlyTexts(unittest.TestCase):
    def setUp(self):
        shutil.rmtree(WORK, ignore_errors=True)
        os.makedirs(WORK)

    def test_list_and_help_need_no_set_up_and_no_build(self):
        # A build folder with nothing in it stays so: nothing is configured or fetched.
        empty_root = os.path.join(WORK, "empty")
        os.makedirs(empty_root)
        with open(os.path.join(SOURCE, "tools/fly/texts/scenarios.txt")) as f:
            scenarios = f.read()
        for script in ("fly", "demo"):
            for argument in ("--list", "--help", "-h"):
                for way in (terminal.at_terminal, terminal.piped):
                    with self.subTest(script=script, argument=argument, way=way.__name__):
                        run = way([os.path.join(SOURCE, "scripts", script), argument], environment(empty_root),
                                  timeout=60)
                        self.assertEqual(run.status, 0, run.output)
                        self.assertNotIn("==", run.output)
                        self.assertEqual(os.listdir(empty_root), [])
                        if argument == "--list":
                            self.assertEqual(run.output, scenarios)
                        else:
                            self.assertTrue(run.output.startswith("usage: fly "), run.output)
                            self.assertIn("  ils-landing     ILS approach", run.output)

    def test_the_script_says_what_the_command_says(self):
        # The same texts, each with the paths of its own build folder.
        root = os.path.join(WORK, "root")
        for argument in ("--list", "--help"):
            with self.subTest(argument):
                command = subprocess.run([FLY, argument], capture_output=True, text=True, check=True).stdout
                script = subprocess.run([os.path.join(SOURCE, "scripts/fly"), argument], capture_output=True,
                                        text=True, check=True, env=environment(root)).stdout
                self.assertEqual(script.replace(os.path.join(root, "debug"), "BUILD"),
                                 command.replace(TREE, "BUILD"))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
