// Linked into every test program as an object of its own, so that the closed
// host is set before main, whatever the program's environment names.
#include "support/ClosedOnlineHost.h"

#include <cstdio>
#include <cstdlib>

namespace gwtest {

void closeOnlineHost() {
    if (::setenv(kOnlineHostVariable, kClosedOnlineHost, 1) != 0) {
        std::fprintf(stderr, "cannot set %s: a test could reach a server outside this machine\n",
                     kOnlineHostVariable);
        std::abort();
    }
}

}  // namespace gwtest

namespace {
const bool onlineHostClosed = (gwtest::closeOnlineHost(), true);
}  // namespace
