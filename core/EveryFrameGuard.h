// The guard of a step that runs every frame (the recorder's loop near the
// ground): a log a few lines a minute long whatever the pattern of the step's
// failures, in which every failure is still logged or counted.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "core/Guard.h"
#include "core/Log.h"

namespace gw {

// A failure whose reason the step has not seen in the last minute gets a line
// of its own, at most kLinesPerMinute such lines of the step in any minute.
// The minutes are measured on the components' clock that never goes back
// (gw::steadyMicroseconds): a UTC clock set back ends no span. Every other
// failure is counted, and the count comes in one line that names the step and
// the reasons it counts:
// - at the step's next run-through, unless a count line came less than
//   kCountLineSpacing before (a step that fails and runs through by turns
//   would say one at every run-through): then at its first run-through once
//   that span has gone by;
// - at its first call once the oldest failure counted is a minute old;
// - at the step's stop and restart.
class EveryFrameGuard {
public:
    static constexpr std::size_t kLinesPerMinute = 3;
    static constexpr std::int64_t kCountLineSpacing = 20'000'000;  // microseconds
    // Reasons remembered as seen lately; a reason beyond them counts as unseen.
    static constexpr std::size_t kReasonsRemembered = 8;
    // Reasons a count line names; the failures of any others are added up.
    static constexpr std::size_t kReasonsNamed = 3;

    // `step` names the step in its count lines; it outlives the guard (a literal).
    explicit EveryFrameGuard(const char* step) noexcept : step(step) {}
    EveryFrameGuard(const EveryFrameGuard&) = delete;
    EveryFrameGuard& operator=(const EveryFrameGuard&) = delete;

    // Runs body() and says how it ended. `where` and `line` make the failure
    // lines as for gw::guard; `where` outlives the guard (a literal, a
    // function's signature), since a count line said later names it too.
    template <typename Body>
    Outcome guard(const char* where, Body&& body, const FailureLine& line) noexcept {
        const Outcome outcome =
            runCatching(std::forward<Body>(body), [&](const char* reason) { failed(line, where, reason); });
        if (outcome == Outcome::Completed && unlogged > 0) ranThrough();
        return outcome;
    }

    // The step's component stops: the failures not said yet are counted in a
    // line now.
    void stop() noexcept;
    // The step's component starts again (e.g. after a disable): the failures
    // not said yet are counted in a line now, and the step begins anew: its
    // next failure gets its line, whatever was logged before.
    void restart() noexcept;

private:
    // A failure's reason: the text of a std::exception, or none for anything
    // else thrown.
    struct Reason {
        bool hasText = false;
        std::string text;
        bool is(const char* reason) const noexcept;
        // False when there was no room for the text.
        bool take(const char* reason) noexcept;
    };
    struct SeenReason {
        Reason reason;
        std::int64_t lastSeen = 0;
    };
    struct CountedReason {
        Reason reason;
        unsigned long long failures = 0;
    };

    void failed(const FailureLine& line, const char* where, const char* reason) noexcept;
    void ranThrough() noexcept;
    // Whether the step saw `reason` in the minute before `now`; notes it as
    // seen at `now`.
    bool seenLately(const char* reason, std::int64_t now) noexcept;
    // Whether the minute's share of failure lines allows one more at `now`.
    bool lineAllowed(std::int64_t now) const noexcept;
    void noteLine(std::int64_t now) noexcept;
    void count(const char* reason, std::int64_t now) noexcept;
    void sayCount(std::int64_t now) noexcept;

    const char* const step;
    // The place and level of the step's last failure, for its count line.
    const char* where = "";
    logLevel level = ERROR;

    std::array<SeenReason, kReasonsRemembered> seen;
    std::size_t reasonsSeen = 0;

    // When the last failure lines were logged, the oldest at `oldestLine`.
    std::array<std::int64_t, kLinesPerMinute> lineTimes{};
    std::size_t linesKept = 0;
    std::size_t oldestLine = 0;

    // The failures not said yet, since `firstUnlogged`, by reason.
    unsigned long long unlogged = 0;
    std::int64_t firstUnlogged = 0;
    std::array<CountedReason, kReasonsNamed> counted;
    std::size_t reasonsCounted = 0;
    unsigned long long otherReasons = 0;
    bool countSaid = false;
    std::int64_t lastCountLine = 0;
};

}  // namespace gw
