// Every test of a test program begins with the bounded
// log lines as a new process has them (no line of any kind logged or
// counted yet), so that a test finds its own lines whatever the tests
// before it logged.
#include <gtest/gtest.h>

#include "core/RepeatableLine.h"

namespace {

class FreshLineBounds : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { gw::RepeatableLine::sayCountsAndBeginAnew(); }
};

const bool listening = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new FreshLineBounds);
    return true;
}();

}  // namespace
