/*
 * Builds check heights and keeps their fields valid: setHeight clamps into this file's range and
 * logs when it had to, and setName replaces an empty name with the default title.
 */
#include "rules/CheckHeight.h"

#include <algorithm>

#include "core/Log.h"

namespace {
constexpr int kMinHeight = 250;
constexpr int kMaxHeight = 2000;
}  // namespace

CheckHeight::CheckHeight(const std::string& name, int height, const std::string& condition,
                         const std::string& description) {
    setName(name);
    this->height = height;
    primaryCondition.setCondition(condition);
    this->description = description;
}

void CheckHeight::setHeight(int h) {
    // Example: setHeight(3000) stores 2000 and logs an error; setHeight(500) stores 500 and logs
    // nothing.
    height = std::clamp(h, kMinHeight, kMaxHeight);
    if (height != h)
        Log(ERROR, "Could not set a checkheight of %d ft! Valid range: %d-%d. Using: %d", h,
            kMinHeight, kMaxHeight, height);
}

void CheckHeight::setName(const std::string& text) {
    name = text.empty() ? "Untitled check height" : text;
}
