#!/usr/bin/env python3
"""Every test of a build has a time limit, and none is longer than the
build's limit for its long tests: a test that hangs is ended and named within
minutes. (CTest gives a test without a limit ten million seconds, so that a
hang holds its run until something outside ends it.)

time_limits_test.py CTEST BUILD_FOLDER LONGEST_LIMIT
"""
import json
import subprocess
import sys


def main():
    ctest, build, longest = sys.argv[1], sys.argv[2], float(sys.argv[3])
    listing = subprocess.run([ctest, "--test-dir", build, "--show-only=json-v1"], check=True,
                             capture_output=True, text=True).stdout
    tests = json.loads(listing)["tests"]
    faults = []
    for test in tests:
        limits = [p["value"] for p in test.get("properties", []) if p["name"] == "TIMEOUT"]
        if not limits:
            faults.append("%s has no time limit" % test["name"])
        elif not 0 < limits[0] <= longest:
            faults.append("%s has a time limit of %g s; the longest is %g s" % (test["name"], limits[0], longest))
    for fault in faults:
        print("FAULT: " + fault)
    print("%d tests, %d without a time limit that ends a hang within %g s" % (len(tests), len(faults), longest))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
