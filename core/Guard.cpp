#include "core/Guard.h"

#include "core/Clock.h"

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

namespace {
// The span in which an every-frame step logs at most its share of failures.
constexpr std::int64_t kMinuteMicroseconds = 60'000'000;
}  // namespace

void EveryFrameGuard::failed(const FailureLine& line, const char* where, const char* reason) noexcept {
    const bool hasReason = reason != nullptr;
    const bool repeated = failing && hasReason == lastHadReason && (!hasReason || lastReason == reason);
    const std::int64_t now = utcMicroseconds();
    if (repeated || !lineAllowed(now)) {
        ++unlogged;
        return;
    }
    if (unlogged > 0) Log(line.level, "%llu further failures in (%s) were not logged", unlogged, where);
    unlogged = 0;
    logFailure(line, where, reason);
    if (linesKept < lineTimes.size()) {
        lineTimes[linesKept++] = now;
    } else {
        lineTimes[oldestLine] = now;
        oldestLine = (oldestLine + 1) % lineTimes.size();
    }
    failing = true;
    lastHadReason = hasReason;
    try {
        lastReason = hasReason ? reason : "";
    } catch (...) {
        // Without room for the reason the next failure is logged again.
        failing = false;
    }
}

bool EveryFrameGuard::lineAllowed(std::int64_t now) const noexcept {
    if (linesKept < lineTimes.size()) return true;
    const std::int64_t oldest = lineTimes[oldestLine];
    // A clock set back counts as a minute gone by.
    return now - oldest >= kMinuteMicroseconds || now < oldest;
}

void EveryFrameGuard::restart() noexcept {
    failing = false;
    linesKept = 0;
    oldestLine = 0;
}

}  // namespace gw
