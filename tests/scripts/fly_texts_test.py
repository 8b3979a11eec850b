#!/usr/bin/env python3
"""scripts/fly --help and --list (and scripts/demo's) answer at once, before
anything is set up or built, at a terminal and piped, and say what the fly
command itself says (the demo's --help says what the demo does; the scripts'
help adds the line on GW_JOBS); so does a bad argument, with the command's
own line, which has the form of every script's answer to a wrong call
(scripts/demo's in its own name).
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
    # Stand-ins for the set-up and the build: what is answered at once never needs them.
    return terminal.without_builds(WORK + "-bin", dict(os.environ, GW_BUILD_ROOT=build_root, TERM="xterm"))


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
                        run = way([os.path.join(SOURCE, "scripts", script), argument], environment(empty_root))
                        self.assertEqual(run.status, 0, run.output)
                        self.assertNotIn("==", run.output)
                        self.assertEqual(os.listdir(empty_root), [])
                        if argument == "--list":
                            self.assertEqual(run.output, scenarios)
                        elif script == "demo":
                            self.assertNotIn("usage: fly", run.output)
                            self.assertIn("scripts/fly's options pass through", run.output)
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
                if argument == "--help":
                    # The script builds: its help ends with what every script's does.
                    command += "GW_JOBS=N caps the parallel jobs of the builds (1 to 9999; default: one per core).\n"
                self.assertEqual(script.replace(os.path.join(root, "debug"), "BUILD"),
                                 command.replace(TREE, "BUILD"))


    def test_a_bad_argument_is_answered_before_anything_is_built(self):
        empty_root = os.path.join(WORK, "empty")
        os.makedirs(empty_root)
        # What the folders and files named hold is known before a build too.
        fixture = os.path.join(SOURCE, "tests/fixtures/sim")
        full, no_files, a_file = (os.path.join(WORK, name) for name in ("full", "no-files", "a-file"))
        os.makedirs(full)
        os.makedirs(no_files)
        for name in (os.path.join(full, "kept.txt"), a_file):
            with open(name, "w") as f:
                f.write("kept\n")
        # The last argument is the bad one: what comes before it is taken.
        cases = [
            ["--frobnicate"],
            ["--seed", "3", "--dt"],
            ["--dt", "0.25"],
            ["--dt", "0.1000001"],
            ["--dt", "0.0009"],
            ["--dt", " 0.05"],
            ["--dt", "1e-2x"],
            ["--dt", "inf"],
            ["--seed", "-3"],
            ["--seed", "+5"],
            ["--seed", "18446744073709551616"],
            ["--scenario", "loop"],
            ["--out", ""],
            ["--scenario", "bounce", "--sim-root", ""],
            ["--plugin", ""],
            ["--airport", ""],
            ["--runway", ""],
            ["--scenario", ""],
            ["--dt", ""],
            ["--seed", "4", "--seed", ""],
            ["--dt", "1", "--help"],
            ["--dt", "0.1", "--x"],
            ["--dt", "0.001", "--x"],
            ["--dt", ".05", "--x"],
            ["--dt", "5e-2", "--x"],
            ["--seed", "18446744073709551615", "--x"],
            ["--seed", "0007", "--x"],
            ["--scenario", "TOUCH-and-Go", "--x"],
            ["--airport", "XZZZ", "--runway", "99", "--out", "/nonexistent", "--x"],
            # Once only, and --list alone.
            ["--out", full, "--out", a_file],
            ["--scenario", "bounce", "--seed", "2", "--scenario", "crosswind"],
            ["--list", "--x"],
            ["--seed", "3", "--list"],
            # The bundled fixture's airports and runways, in any case.
            ["--airport", "ZZZZ"],
            ["--airport", "xgdd", "--runway", "18"],
            ["--scenario", "visual-landing", "--airport", "xghp"],
            ["--runway", "99"],
            ["--airport", "XGBB"],
            ["--scenario", "loc-landing", "--airport", "xgaa"],
            ["--scenario", "visual-landing", "--airport", "XGNR"],
            ["--scenario", "visual-landing", "--airport", "XGNR", "--runway", "01"],
            # Folders and files.
            ["--sim-root", "/nonexistent"],
            ["--sim-root", no_files],
            ["--sim-root", fixture, "--plugin", "/nonexistent.xpl"],
            ["--out", full],
            ["--scenario", "visual-landing", "--out", a_file],
            ["--out", os.path.join(fixture, "Output/new")],
            ["--out", os.path.join(fixture, "made/../../elsewhere")],
            ["--sim-root", fixture, "--out", fixture],
        ]
        # The caller's server for the plug-in's online services: none that
        # is blank, nor a port that is none.
        hosts = ["127.0.0.1:99999", "host:0", "host:", ":8443", "host:84x3", "", "  "]
        calls = [(arguments, {}) for arguments in cases] + [
            (["--out", os.path.join(WORK, "new")], {"GLIDEWARD_RAW_FILE_HOST": host}) for host in hosts]
        for arguments, host in calls:
            command = subprocess.run([FLY] + arguments, capture_output=True, text=True,
                                     env=dict(os.environ, **host), cwd=WORK)
            self.assertEqual(command.returncode, 2, command.stderr)
            # scripts/demo passes its arguments to scripts/fly and answers a
            # wrong one in its own name, pointing to the help that lists them.
            for script, way in (("fly", terminal.piped), ("fly", terminal.at_terminal), ("demo", terminal.piped),
                                ("demo", terminal.at_terminal)):
                with self.subTest(arguments=arguments, host=host, script=script, way=way.__name__):
                    run = way([os.path.join(SOURCE, "scripts", script)] + arguments,
                              dict(environment(empty_root), **host))
                    self.assertEqual(run.status, 2, run.output)
                    self.assertTrue(command.stderr.startswith("scripts/fly: "), command.stderr)
                    self.assertEqual(run.output, "scripts/%s: " % script + command.stderr[len("scripts/fly: "):])
                    self.assertEqual(run.output.count("\n"), 1, run.output)
                    self.assertTrue(run.output.endswith("; see scripts/fly --help\n"), run.output)
                    self.assertEqual(os.listdir(empty_root), [])
                    self.assertFalse(os.path.exists(os.path.join(WORK, "new")))
        # A host the plug-in takes, a port beside it or an IPv6 address, goes on.
        for host in ("127.0.0.1:8443", "localhost", "::1"):
            with self.subTest(host=host):
                run = terminal.piped([os.path.join(SOURCE, "scripts/fly")],
                                     dict(environment(empty_root), GLIDEWARD_RAW_FILE_HOST=host))
                self.assertEqual(run.status, 97, run.output)
        # An empty value is refused alike after every option.
        for option in ("--scenario", "--dt", "--seed", "--out"):
            with self.subTest(option=option):
                run = terminal.piped([os.path.join(SOURCE, "scripts/fly"), option, ""], environment(empty_root))
                self.assertEqual(run.output, "scripts/fly: %s needs a value, not an empty one; "
                                             "see scripts/fly --help\n" % option)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
