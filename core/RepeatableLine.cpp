#include "core/RepeatableLine.h"

#include <algorithm>
#include <vector>

namespace gw {

namespace {
// Every repeatable line of the process. Lock order: the list, then a line,
// then the log.
struct Lines {
    std::mutex lock;
    std::vector<RepeatableLine*> all;
};

Lines& everyLine() {
    // Made before the first line that joins it, so it outlives every line.
    static Lines list;
    return list;
}
}  // namespace

RepeatableLine::RepeatableLine(std::size_t lines, std::int64_t spanMicroseconds, logLevel level,
                               const char* subject) noexcept
    : lines(lines), span(spanMicroseconds), level(level), subject(subject),
      allowance(lines, spanMicroseconds, level, subject) {
    Lines& list = everyLine();
    std::lock_guard<std::mutex> guard(list.lock);
    try {
        list.all.push_back(this);
    } catch (...) {
        // Without room in the list the line is still bounded; its count then
        // comes with its next line after the span only.
    }
}

RepeatableLine::~RepeatableLine() {
    Lines& list = everyLine();
    std::lock_guard<std::mutex> guard(list.lock);
    list.all.erase(std::remove(list.all.begin(), list.all.end(), this), list.all.end());
}

bool RepeatableLine::allow() noexcept {
    if (logHeldOnThisThread()) return true;
    std::lock_guard<std::mutex> guard(lock);
    return allowance.allow();
}

void RepeatableLine::sayCountOfPastSpan() noexcept {
    std::lock_guard<std::mutex> guard(lock);
    allowance.sayCountOfPastSpan();
}

void RepeatableLine::sayCountAndBeginAnew() noexcept {
    std::lock_guard<std::mutex> guard(lock);
    allowance.sayCount();
    allowance = LineAllowance(lines, span, level, subject);
}

void RepeatableLine::sayCountsOfPastSpans() noexcept {
    Lines& list = everyLine();
    std::lock_guard<std::mutex> guard(list.lock);
    for (RepeatableLine* line : list.all) line->sayCountOfPastSpan();
}

void RepeatableLine::sayCountsAndBeginAnew() noexcept {
    Lines& list = everyLine();
    std::lock_guard<std::mutex> guard(list.lock);
    for (RepeatableLine* line : list.all) line->sayCountAndBeginAnew();
}

}  // namespace gw
