// The threads this test program has started and joined so far, whoever
// started them: every std::thread starts and is joined through pthread_create
// and pthread_join, which the program stands in for, counts and passes on.
#pragma once

int threadsStarted();
int threadsJoined();
