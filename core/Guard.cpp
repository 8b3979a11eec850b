#include "core/Guard.h"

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

}  // namespace gw
