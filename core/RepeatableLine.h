// A kind of log line that any thread may log and that its cause can repeat
// without end (a profile's rules at every reading and every monitor pass, a
// frame, a server's answers): a gw::LineAllowance under a lock of its own,
// whose counts the main loop says every second, so that the log grows by a
// few lines a minute of each kind and every line not logged is counted.
#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "core/LineAllowance.h"
#include "core/Log.h"

namespace gw {

class RepeatableLine {
public:
    static constexpr std::int64_t kMinute = 60'000'000;  // microseconds

    // At most `lines` lines in `spanMicroseconds`, the others counted in
    // "SUBJECT: N further lines not logged" at `level`. `subject` outlives the
    // line (a literal); a line is meant to live as long as the process.
    RepeatableLine(std::size_t lines, std::int64_t spanMicroseconds, logLevel level, const char* subject) noexcept;
    ~RepeatableLine();
    RepeatableLine(const RepeatableLine&) = delete;
    RepeatableLine& operator=(const RepeatableLine&) = delete;

    // Whether the caller may log its line now; a line that may not is
    // counted. A line its thread's LogHold keeps is the hold's to bound:
    // always allowed, never counted.
    bool allow() noexcept;

    // Every repeatable line says the count of its span that is over (the
    // main loop, every second, so that a count comes even when no line
    // follows).
    static void sayCountsOfPastSpans() noexcept;
    // Every repeatable line says its count now and begins a new span (the
    // plug-in's disable: no count waits for a loop that no longer runs).
    static void sayCountsAndBeginAnew() noexcept;

private:
    void sayCountOfPastSpan() noexcept;
    void sayCountAndBeginAnew() noexcept;

    const std::size_t lines;
    const std::int64_t span;
    const logLevel level;
    const char* const subject;
    std::mutex lock;
    LineAllowance allowance;  // guarded by lock
};

}  // namespace gw
