// Tests that each need a process of their own: they run what keeps
// process-wide state for the life of the process by design, as the simulator
// loads a plug-in once (the navigation database's lists, what the approach
// monitor has seen), so no test of theirs can follow another in one process.
//
// Every test program's main (tests/support/TestMain.cpp) runs such a test in
// its own process when others are selected with it: it runs the others as
// usual, then each such test in a new process of the same program, selected
// alone, and adds the verdicts up. Selected alone, as CTest runs every test,
// a test runs in the program's process as any other.
#pragma once

namespace gwtest {

// Marks the tests whose full names ("Suite.Name") match a GoogleTest filter
// pattern ('*' and '?' wildcards) as needing a process of their own. Call it
// at namespace scope, before main:
//   const bool kEachDatabaseTestAlone = gwtest::eachInAProcessOfItsOwn("EarthNavTest.*");
// A pattern that matches no test of the program fails the run.
bool eachInAProcessOfItsOwn(const char* pattern);

}  // namespace gwtest
