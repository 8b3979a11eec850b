#include "core/LineAllowance.h"

#include "core/Clock.h"

namespace gw {

LineAllowance::LineAllowance(std::size_t lines, std::int64_t spanMicroseconds, logLevel level,
                             const char* subject) noexcept
    : lines(lines), span(spanMicroseconds), level(level), subject(subject) {}

bool LineAllowance::spanOver(std::int64_t now) const noexcept {
    // Read on the clock that never goes back; one begun anew (a new session
    // of a simulated host) ends the span.
    return now - spanStart >= span || now < spanStart;
}

bool LineAllowance::allow() noexcept {
    const std::int64_t now = steadyMicroseconds();
    if (spanOpen && spanOver(now)) {
        sayCount();
        spanOpen = false;
    }
    if (!spanOpen) {
        spanOpen = true;
        spanStart = now;
        logged = 0;
    }
    if (logged < lines) {
        ++logged;
        return true;
    }
    ++unlogged;
    return false;
}

void LineAllowance::sayCountOfPastSpan() noexcept {
    if (spanOpen && spanOver(steadyMicroseconds())) {
        sayCount();
        spanOpen = false;
    }
}

void LineAllowance::sayCount() noexcept {
    if (unlogged == 0) return;
    Log(level, "%s: %llu further lines not logged", subject, unlogged);
    unlogged = 0;
}

}  // namespace gw
