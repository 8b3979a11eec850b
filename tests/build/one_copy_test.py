#!/usr/bin/env python3
"""Each test program that links the shared component library holds none of
its code itself: no function or variable that the library defines is also
defined in the program (a second copy of the log, a settings object or a
window list would split the process's state in two).

one_copy_test.py LIBRARY PROGRAM...
"""
import subprocess
import sys

# Symbols the linker defines in every executable and shared object.
LINKER_SYMBOLS = {"_init", "_fini", "_edata", "_end", "__bss_start"}
STRONG_TYPES = set("TDBR")


def defined(path, dynamic):
    command = ["nm", "--defined-only", "--extern-only"] + (["-D"] if dynamic else []) + [path]
    output = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    symbols = set()
    for line in output.splitlines():
        fields = line.split()
        if len(fields) >= 3 and fields[1] in STRONG_TYPES and fields[2] not in LINKER_SYMBOLS:
            symbols.add(fields[2])
    return symbols


def main():
    library, programs = sys.argv[1], sys.argv[2:]
    in_library = defined(library, dynamic=True)
    if not in_library:
        print(f"{library} defines nothing")
        return 1
    failures = 0
    for program in programs:
        twice = sorted(defined(program, dynamic=False) & in_library)
        if twice:
            failures += 1
            print(f"{program} holds {len(twice)} symbols of {library} itself, e.g.:")
            for name in twice[:10]:
                print(f"  {name}")
    print(f"{len(programs)} programs checked, {failures} with a second copy")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
