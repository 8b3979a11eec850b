// Nothing thrown may reach the simulator: every callback it calls runs its
// body through guarded(), which logs whatever escapes with the callback's name.
#pragma once
#include <exception>

#include "core/Log.h"

namespace gw {

// Runs body(); an exception is logged as ERROR "Exception in (where) = reason".
// Returns false when one was caught.
template <typename Body>
bool guarded(const char* where, Body&& body) noexcept {
    try {
        body();
        return true;
    } catch (const std::exception& e) {
        Log(ERROR, "Exception in (%s) = %s", where, e.what());
    } catch (...) {
        Log(ERROR, "Exception in (%s) = %s", where, "unknown exception");
    }
    return false;
}

}  // namespace gw
