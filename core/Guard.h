// Nothing thrown may reach the simulator: every callback and entry point it
// calls runs its body through a guard, which catches everything, logs it with
// the place it happened and gives the caller's failure value instead.
#pragma once
#include <exception>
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
