/*
 * Tracks one aircraft's pending profile retry; its delay doubles with each repeated failure and
 * restarts for another aircraft.
 */
#include "rules/ProfileRetry.h"

#include <algorithm>

bool ProfileRetry::failed(const std::string& aircraft, std::int64_t nowMicros) {
    const bool first = !isPending || aircraft != waiting;
    // Successive delays run 10, 20, 40, 80, 160, then 300 s.
    delay = first ? kFirstDelaySeconds : std::min(delay * 2, kMaxDelaySeconds);
    isPending = true;
    waiting = aircraft;
    nextAttempt = nowMicros + delay * 1000000;
    return first;
}

void ProfileRetry::clear() {
    isPending = false;
    waiting.clear();
    delay = 0;
    nextAttempt = 0;
}
