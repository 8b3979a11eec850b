#include "core/Guard.h"

namespace gw {

void logFailure(const FailureLine& line, const char* where, const char* reason) noexcept {
    if (reason != nullptr)
        Log(line.level, line.exception, where, reason);
    else
        Log(line.level, line.other, where);
}

}  // namespace gw
