// The threads this test program has started and joined so far, whoever
// started them: every std::thread starts and is joined through pthread_create
// and pthread_join, which the program stands in for, counts and passes on.
#pragma once

int threadsStarted();
int threadsJoined();
// Those the calling thread started and joined: the simulator thread's own,
// whatever a test server's threads do meanwhile.
int threadsStartedHere();
int threadsJoinedHere();
