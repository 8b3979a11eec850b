// The process-wide counter behind every opaque handle the host gives out.
#include "simhost/Handles.h"

namespace simhost::detail {

std::uintptr_t nextHandleNumber() {
    // Starts well away from zero so that small integers are never valid handles.
    static std::uintptr_t next = 0x10000;
    return next++;
}

}  // namespace simhost::detail
