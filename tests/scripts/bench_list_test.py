#!/usr/bin/env python3
"""scripts/bench alone lists every benchmark with what it measures, before
anything is set up or built, and the README names the same benchmarks. A
benchmark's --help is its own help, its options among it, also before
anything is set up or built. The README's Performance table says for each
benchmark what it measures, its aim, today's figure and what it is side by
side with, and tells no history.
    bench_list_test.py SOURCE_DIR WORK_FOLDER"""
import os
import re
import shutil
import sys
import unittest

import terminal

SOURCE, WORK = sys.argv[1:3]


def benchmarks():
    bench = os.path.join(SOURCE, "bench")
    return sorted(name for name in os.listdir(bench) if os.path.exists(os.path.join(bench, name, "CMakeLists.txt")))


class BenchList(unittest.TestCase):
    def test_each_benchmark_in_one_line_with_what_it_measures(self):
        shutil.rmtree(WORK, ignore_errors=True)
        os.makedirs(WORK)
        run = terminal.piped([os.path.join(SOURCE, "scripts/bench")], dict(os.environ, GW_BUILD_ROOT=WORK))
        self.assertEqual(run.status, 0, run.output)
        self.assertEqual(os.listdir(WORK), [])
        lines = run.output.splitlines()
        self.assertEqual(lines[:2], ["usage: scripts/bench NAME [options]", "benchmarks:"])
        listed = [re.fullmatch(r"  (\S+) +(\S.{20,})", line) for line in lines[2:]]
        self.assertTrue(all(listed), run.output)
        self.assertEqual([m.group(1) for m in listed], benchmarks())

    def test_each_benchmark_answers_help_with_its_own_options(self):
        shutil.rmtree(WORK, ignore_errors=True)
        os.makedirs(WORK)
        for name in benchmarks():
            with open(os.path.join(SOURCE, "bench", name, "usage.txt")) as f:
                usage = f.read()
            for way in (terminal.at_terminal, terminal.piped):
                with self.subTest(name=name, way=way.__name__):
                    run = way([os.path.join(SOURCE, "scripts/bench"), name, "--help"],
                              terminal.without_builds(WORK + "-bin", dict(os.environ, GW_BUILD_ROOT=WORK, TERM="xterm")))
                    self.assertEqual(run.status, 0, run.output)
                    self.assertEqual(run.output, usage)
                    self.assertEqual(os.listdir(WORK), [])
            self.assertTrue(usage.startswith("usage: scripts/bench %s" % name), usage)
            self.assertRegex(usage, r"\nMeasures: \S")
        with open(os.path.join(SOURCE, "bench/navdata/usage.txt")) as f:
            self.assertIn("\n       scripts/bench navdata --sim-root DIR\n", f.read())

    def test_the_readme_names_the_benchmarks_there_are(self):
        with open(os.path.join(SOURCE, "README.md")) as f:
            readme = f.read()
        paragraph = re.search(r"`scripts/bench` alone lists them.*?\):(.*?)\(", readme, re.S)
        self.assertTrue(paragraph, "no list of benchmarks in the README")
        self.assertEqual(sorted(re.findall(r"[a-z]+", paragraph.group(1))), benchmarks())
        performance = readme[readme.index("## Performance"):]
        table = set(re.findall(r"^\| `([a-z]+)`", performance, re.M))
        self.assertEqual(table, set(benchmarks()))

    def test_the_performance_table_gives_each_row_its_aim_and_todays_figure(self):
        with open(os.path.join(SOURCE, "README.md")) as f:
            readme = f.read()
        performance = readme[readme.index("## Performance"):]
        performance = performance.split("\n## ")[0]
        lines = performance.splitlines()
        table = [line for line in lines if line.startswith("|")]
        self.assertTrue(table, "no table in the Performance section")
        intro = "\n".join(lines[:lines.index(table[0])])
        self.assertRegex(intro, r"\bload\b", "no word on the machine and load the figures were measured at")
        cells = [[cell.strip() for cell in line.strip().strip("|").split("|")] for line in table]
        self.assertEqual(cells[0], ["Benchmark", "What it measures", "Aim", "Today", "Side by side with"])
        self.assertTrue(all(re.fullmatch(r":?-+:?", cell) for cell in cells[1]), table[1])
        named = set()
        for row in cells[2:]:
            with self.subTest(row=row[0]):
                self.assertEqual(len(row), 5, row)
                benchmark, measures, aim, today, peer = row
                name = re.fullmatch(r"`([a-z]+)`(?: \([^()]+\))?", benchmark)
                self.assertTrue(name, benchmark)
                named.add(name.group(1))
                self.assertNotIn(measures, ("", "—"))
                self.assertRegex(aim, r"\d", "no aim")
                self.assertRegex(today, r"\d", "no figure of today")
                self.assertNotIn("{{", today)
                self.assertTrue(peer, "no peer, nor a dash for none")
                for cell in row:
                    self.assertLessEqual(len(cell), 300, cell)
        self.assertEqual(sorted(named), benchmarks())
        history = re.findall(r"\b(?:before|earlier|previously|formerly|used to|no longer|any ?more|measured again|"
                             r"(?:was|were) changed|at first|until then)\b", performance, re.I)
        self.assertEqual(history, [], "the Performance section tells history; it belongs in the commits")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
