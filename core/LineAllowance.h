// A log line that can come in bursts whatever its cause (a profile naming
// thousands of datarefs, a dataref withdrawn and published again every few
// seconds): a few of it in a span of the components' clock that never goes
// back (gw::steadyMicroseconds: a UTC clock set back ends no span), the others
// counted and said in one line once the span is over, so that the log grows
// by a bounded number of lines however often the cause comes.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/Log.h"

namespace gw {

class LineAllowance {
public:
    // At most `lines` lines in `spanMicroseconds`; the count line reads
    // "SUBJECT: N further lines not logged", at `level`.
    LineAllowance(std::size_t lines, std::int64_t spanMicroseconds, logLevel level, const char* subject) noexcept;

    // Whether the caller may log its line now; a line that may not is
    // counted. A span that is over has its count said first. The caller
    // serialises the calls.
    bool allow() noexcept;
    // Says the count of a span that is over (called every second, so that a
    // count is said even when no line follows).
    void sayCountOfPastSpan() noexcept;
    // Says the count now, span over or not (the work that counted ends).
    void sayCount() noexcept;

private:
    bool spanOver(std::int64_t now) const noexcept;

    std::size_t lines;
    std::int64_t span;
    logLevel level;
    const char* subject;
    bool spanOpen = false;
    std::int64_t spanStart = 0;
    std::size_t logged = 0;
    unsigned long long unlogged = 0;
};

}  // namespace gw
