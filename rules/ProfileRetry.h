// When an aircraft's profile cannot be applied (the memory ran out while it
// was read or the recorder started), the main loop tries again after 10 s,
// doubling the wait up to 5 minutes, and says so once per aircraft.
#pragma once
#include <cstdint>
#include <string>

class ProfileRetry {
public:
    // Applying the profile of `aircraft` failed at `nowMicros`. Returns true
    // for the first failure of this aircraft (the caller logs it then, and
    // only then).
    bool failed(const std::string& aircraft, std::int64_t nowMicros);
    // Applying succeeded, or another aircraft was loaded: no retry pending.
    void clear();

    bool pending() const { return isPending; }
    // The aircraft whose profile waits for a retry.
    const std::string& aircraft() const { return waiting; }
    bool due(std::int64_t nowMicros) const { return isPending && nowMicros >= nextAttempt; }
    // Seconds until the next attempt after the latest failure.
    std::int64_t delaySeconds() const { return delay; }

    static constexpr std::int64_t kFirstDelaySeconds = 10;
    static constexpr std::int64_t kMaxDelaySeconds = 300;

private:
    bool isPending = false;
    std::string waiting;
    std::int64_t delay = 0;
    std::int64_t nextAttempt = 0;
};
