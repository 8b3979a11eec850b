// Nothing thrown may reach the simulator: every callback and entry point it
// calls runs its body through a guard, which catches everything, logs it with
// the place it happened and gives the caller's failure value instead.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <utility>

#include "core/Log.h"

namespace gw {

// How a caught failure is logged: its level, the line for an exception (the
// place, then the exception's what()) and the line for anything else thrown
// (the place).
struct FailureLine {
    logLevel level;
    const char* exception;
    const char* other;
};

// Flight loops, commands, menus, dataref accessors: the callback's signature
// and the reason.
constexpr FailureLine kCallbackFailure{ERROR, "Exception in (%s) = %s",
                                       "Exception in (%s) = unknown exception"};
// The plug-in's entry points.
constexpr FailureLine kEntryPointFailure{ERROR, "Exception in %s: %s", "Unknown error in %s"};

// What a guarded body ended with.
enum class Outcome { Completed, Exception, OtherThrow };

// Logs one caught failure; `reason` is null for something that is no
// std::exception.
void logFailure(const FailureLine& line, const char* where, const char* reason) noexcept;

// Runs body() and says how it ended; a failure is handed to
// failed(reason), reason null for something that is no std::exception.
template <typename Body, typename Failed>
Outcome runCatching(Body&& body, Failed&& failed) noexcept {
    try {
        std::forward<Body>(body)();
        return Outcome::Completed;
    } catch (const std::exception& e) {
        failed(e.what());
        return Outcome::Exception;
    } catch (...) {
        failed(nullptr);
        return Outcome::OtherThrow;
    }
}

// Runs body() and says how it ended; a failure is logged.
template <typename Body>
Outcome guard(const char* where, Body&& body, const FailureLine& line = kCallbackFailure) noexcept {
    return runCatching(std::forward<Body>(body), [&](const char* reason) { logFailure(line, where, reason); });
}

// Guards a step that runs every frame, with a log that stays short whatever
// the pattern of its failures: a failure is logged when it first happens and
// when its reason differs from the one logged last or a call ran through
// since, not on every frame while it persists; and at most kLinesPerMinute
// failures of the step are logged in any minute of the components' clock.
// Failures left unlogged are counted, and the count is logged right before
// the step's next failure line.
class EveryFrameGuard {
public:
    static constexpr std::size_t kLinesPerMinute = 3;

    template <typename Body>
    Outcome guard(const char* where, Body&& body, const FailureLine& line) noexcept {
        const Outcome outcome =
            runCatching(std::forward<Body>(body), [&](const char* reason) { failed(line, where, reason); });
        if (outcome == Outcome::Completed) failing = false;
        return outcome;
    }

    // The step's component starts again (e.g. after a disable): its next
    // failure is logged, whatever was logged before.
    void restart() noexcept;

private:
    void failed(const FailureLine& line, const char* where, const char* reason) noexcept;
    // Whether the minute's share of lines allows one more at `now`, in
    // microseconds of the components' clock.
    bool lineAllowed(std::int64_t now) const noexcept;

    // The failure logged last goes on: no call ran through since.
    bool failing = false;
    bool lastHadReason = false;
    std::string lastReason;
    // Failures not logged since the last line.
    unsigned long long unlogged = 0;
    // When the last failure lines were logged, the oldest at `oldestLine`.
    std::array<std::int64_t, kLinesPerMinute> lineTimes{};
    std::size_t linesKept = 0;
    std::size_t oldestLine = 0;
};

// Runs body(); true when it ran through, false (logged) when it threw.
template <typename Body>
bool guarded(const char* where, Body&& body, const FailureLine& line = kCallbackFailure) noexcept {
    return guard(where, std::forward<Body>(body), line) == Outcome::Completed;
}

// Runs body() and gives its result, or `onFailure` (logged) when it threw.
template <typename Result, typename Body>
Result guardedValue(Result onFailure, const char* where, Body&& body,
                    const FailureLine& line = kCallbackFailure) noexcept {
    Result result = onFailure;
    guard(where, [&] { result = std::forward<Body>(body)(); }, line);
    return result;
}

}  // namespace gw
