/*
 * Carries out EveryFrameGuard. failed() gives each failure a line of its own or a count, using
 * seenLately() for the reason test and lineAllowed()/noteLine() for the minute's share of lines.
 * sayCount() logs the count and clears it. All times come from steadyMicroseconds(). The seen
 * table and the ring of line times persist across calls until restart() empties them.
 */
#include "core/EveryFrameGuard.h"

#include <utility>

#include "core/Clock.h"

namespace gw {

namespace {
constexpr std::int64_t kMinuteMicroseconds = 60'000'000;

// Whether `span` has gone by from `since` to `now`, read on the clock that
// never goes back; one begun anew (a new session of a simulated host) ends
// every span.
bool passed(std::int64_t since, std::int64_t now, std::int64_t span) noexcept {
    // The second test treats a reading below `since` as a clock begun anew. Example: since 50 s,
    // now 110 s gives 60 s ≥ 60 s, so the span has passed.
    return now - since >= span || now < since;
}
}  // namespace

bool EveryFrameGuard::Reason::is(const char* reason) const noexcept {
    // A null reason stands for a thrown non-std::exception, so it matches only a Reason without
    // text.
    if (reason == nullptr) return !hasText;
    return hasText && text == reason;
}

bool EveryFrameGuard::Reason::take(const char* reason) noexcept {
    hasText = reason != nullptr;
    try {
        // assign can throw on allocation; the catch turns that into false and keeps the noexcept
        // promise.
        text.assign(hasText ? reason : "");
        return true;
    } catch (...) {
        return false;
    }
}

void EveryFrameGuard::failed(const FailureLine& line, const char* failedWhere, const char* reason) noexcept {
    const std::int64_t now = steadyMicroseconds();
    where = failedWhere;
    level = line.level;
    // seenLately runs first on every failure, so a reason's time is refreshed even when the
    // failure is only counted.
    if (!seenLately(reason, now) && lineAllowed(now)) {
        logFailure(line, where, reason);
        noteLine(now);
    } else {
        count(reason, now);
    }
    // Checked on every failure, so a step that never runs through still says its count within
    // about a minute.
    if (unlogged > 0 && passed(firstUnlogged, now, kMinuteMicroseconds)) sayCount(now);
}

void EveryFrameGuard::ranThrough() noexcept {
    const std::int64_t now = steadyMicroseconds();
    // countSaid is false until the first count line after construction or restart, so that first
    // count line comes at once.
    if (!countSaid || passed(lastCountLine, now, kCountLineSpacing)) sayCount(now);
}

bool EveryFrameGuard::seenLately(const char* reason, std::int64_t now) noexcept {
    for (std::size_t i = 0; i < reasonsSeen; ++i) {
        if (!seen[i].reason.is(reason)) continue;
        // Refreshing lastSeen on each sighting means a reason failing every frame gets no second
        // line until it pauses for a full minute.
        const bool lately = !passed(seen[i].lastSeen, now, kMinuteMicroseconds);
        seen[i].lastSeen = now;
        return lately;
    }
    // A new reason takes a free place or the one seen longest ago.
    std::size_t place = reasonsSeen;
    if (reasonsSeen < seen.size()) {
        ++reasonsSeen;
    } else {
        place = 0;
        for (std::size_t i = 1; i < seen.size(); ++i)
            if (seen[i].lastSeen < seen[place].lastSeen) place = i;
    }
    // Without room for its text the place stays free: the reason counts as
    // unseen the next time too, within the minute's share of lines.
    if (!seen[place].reason.take(reason)) {
        // Swapping with the last used place and shrinking keeps places 0..reasonsSeen-1 filled.
        std::swap(seen[place], seen[--reasonsSeen]);
        return false;
    }
    seen[place].lastSeen = now;
    return false;
}

bool EveryFrameGuard::lineAllowed(std::int64_t now) const noexcept {
    // With lines at 0 s, 10 s and 20 s, the next line is allowed at 60 s, when the oldest is a
    // minute old.
    return linesKept < lineTimes.size() || passed(lineTimes[oldestLine], now, kMinuteMicroseconds);
}

void EveryFrameGuard::noteLine(std::int64_t now) noexcept {
    if (linesKept < lineTimes.size()) {
        lineTimes[linesKept++] = now;
    } else {
        lineTimes[oldestLine] = now;
        oldestLine = (oldestLine + 1) % lineTimes.size();
    }
}

void EveryFrameGuard::count(const char* reason, std::int64_t now) noexcept {
    // The post-increment sets firstUnlogged only on the first counted failure since the last count
    // line.
    if (unlogged++ == 0) firstUnlogged = now;
    for (std::size_t i = 0; i < reasonsCounted; ++i) {
        if (!counted[i].reason.is(reason)) continue;
        ++counted[i].failures;
        return;
    }
    // Once kReasonsNamed places are filled, or a text finds no room, the failure goes into
    // otherReasons.
    if (reasonsCounted < counted.size() && counted[reasonsCounted].reason.take(reason)) {
        counted[reasonsCounted++].failures = 1;
        return;
    }
    ++otherReasons;
}

void EveryFrameGuard::sayCount(std::int64_t now) noexcept {
    const char* byReason = "(no room to name them)";
    std::string reasons;
    try {
        for (std::size_t i = 0; i < reasonsCounted; ++i) {
            const Reason& reason = counted[i].reason;
            if (!reasons.empty()) reasons += ", ";
            reasons += reason.hasText ? "\"" + reason.text + "\"" : std::string("unknown exception");
            reasons += " (" + std::to_string(counted[i].failures) + ")";
        }
        if (otherReasons > 0)
            reasons += (reasons.empty() ? "" : ", ") + std::string("other reasons (") +
                       std::to_string(otherReasons) + ")";
        // byReason points into `reasons`, which lives until the function returns, so it stays
        // valid through Log.
        byReason = reasons.c_str();
    } catch (...) {
    }
    if (unlogged == 1)
        Log(level, "1 further failure of %s in (%s) was not logged, by reason: %s", step, where, byReason);
    else
        Log(level, "%llu further failures of %s in (%s) were not logged, by reason: %s", unlogged, step, where,
            byReason);
    // Clearing the count also makes `unlogged > 0` false, so guard() stops calling ranThrough.
    unlogged = 0;
    reasonsCounted = 0;
    otherReasons = 0;
    countSaid = true;
    lastCountLine = now;
}

void EveryFrameGuard::stop() noexcept {
    if (unlogged > 0) sayCount(steadyMicroseconds());
}

void EveryFrameGuard::restart() noexcept {
    stop();
    // lastCountLine stays as it was; clearing countSaid is what lets the next run-through say a
    // count at once.
    reasonsSeen = 0;
    linesKept = 0;
    oldestLine = 0;
    countSaid = false;
}

}  // namespace gw
