#include "core/Guard.h"

namespace gw {

// The formats are the FailureLine constants of the code, never outside text:
// the exception line takes two strings, the other line one.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
void logFailure(const FailureLine& line, const char* where, const char* reason) noexcept {
    if (reason != nullptr)
        Log(line.level, line.exception, where, reason);
    else
        Log(line.level, line.other, where);
}
#pragma GCC diagnostic pop

void EveryFrameGuard::failed(const FailureLine& line, const char* where, const char* reason) noexcept {
    const bool hasReason = reason != nullptr;
    if (failing && hasReason == lastHadReason && (!hasReason || lastReason == reason)) return;
    logFailure(line, where, reason);
    failing = true;
    lastHadReason = hasReason;
    try {
        lastReason = hasReason ? reason : "";
    } catch (...) {
        // Without room for the reason the next failure is logged again.
        failing = false;
    }
}

}  // namespace gw
