// Root ignores permission bits; to meet a read-only or unreadable folder as
// the simulator's user would, a test drops to an unprivileged user while this
// object lives.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

class Unprivileged {
public:
    Unprivileged() : wasRoot(::geteuid() == 0) {
        if (wasRoot && ::seteuid(65534) != 0) ADD_FAILURE() << "cannot drop privileges";
    }
    ~Unprivileged() {
        if (wasRoot && ::seteuid(0) != 0) std::abort();
    }
    Unprivileged(const Unprivileged&) = delete;
    Unprivileged& operator=(const Unprivileged&) = delete;

private:
    bool wasRoot;
};
