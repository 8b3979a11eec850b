#!/usr/bin/env python3
"""The sources a build makes and compiles (the unity units above all) name no
absolute path of the clone: the compiler cache, which rewrites the paths of
the command line relative to the clone (CCACHE_BASEDIR) but keys a file on
its text, then serves a clone at another path what a first clone compiled.

clone_path_test.py BUILD_FOLDER SOURCE_FOLDER
"""
import json
import os
import sys


def main():
    build, source = (os.path.realpath(p) for p in sys.argv[1:3])
    with open(os.path.join(build, "compile_commands.json")) as f:
        commands = json.load(f)
    made = sorted({os.path.realpath(os.path.join(c["directory"], c["file"])) for c in commands})
    made = [f for f in made if f.startswith(build + os.sep)]
    faults = []
    for name in made:
        with open(name, errors="replace") as f:
            for number, line in enumerate(f, 1):
                for path in (source, build):
                    if path + os.sep in line:
                        faults.append("%s:%d names %s: %s" % (os.path.relpath(name, build), number, path,
                                                              line.strip()))
    for fault in faults:
        print("FAULT: " + fault)
    print("%d sources made in the build folder, %d lines naming the clone's path" % (len(made), len(faults)))
    return 1 if faults or not made else 0


if __name__ == "__main__":
    sys.exit(main())
