// The compiled shapes the evaluator keeps, met by more new shapes than it
// keeps (a profile at the answer's limits, on the request queue's worker): no
// call lets more than one go, however many came before, a shape in use stays
// compiled, and every text reads as compiled as written. A call's share of
// work is told by the calling thread's allocations and frees, however fast the
// machine is. It replaces the process's allocation functions, so it runs on
// its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "ExpressionOutcome.h"
#include "rules/ExpressionEvaluator.h"
#include "support/WorkerAllocations.h"

namespace {

// New shapes met in a row: four times as many as the evaluator keeps.
constexpr int kNewShapes = 2000;

// A condition text as a rewritten reference gives it, of a shape of its own
// for each `shape` below 4,096, all alike in length: the operators between
// its numbers are the base-4 digits of `shape`. `first` is the first number.
std::string textOfShape(int shape, double first = 121) {
    std::string text = std::to_string(first);
    for (int digit = 0, rest = shape; digit < 6; ++digit, rest /= 4)
        text += std::string(" ") + "+-*/"[rest % 4] + " " + std::to_string(digit + 2);
    return text + " > 50";
}

long median(std::vector<long> values) {
    std::nth_element(values.begin(), values.begin() + static_cast<long>(values.size() / 2), values.end());
    return values[values.size() / 2];
}

struct Way {
    const char* what;
    std::function<void(const std::string&)> evaluate;
    int firstShape;  // each way meets shapes the other one has not
};

}  // namespace

TEST(ExpressionShapesKept, NoCallLetsGoOfMoreThanOneShape) {
    worker_allocations::markThisThread();
    gw::evaluateAsWritten("1");  // the evaluator made, as by any earlier condition
    const Way ways[] = {
        {"evaluated", [](const std::string& text) { gw::evaluateExpression(text); }, 0},
        {"prepared ahead, as the request queue's worker does",
         [](const std::string& text) { gw::prepareExpression(text, false); }, kNewShapes},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        // A condition of one shape evaluated between the new ones, sample
        // after sample, as the approach monitor's worker does.
        const std::string inUse = textOfShape(4095, 0.5);
        gw::evaluateExpression(inUse);
        // Counted at the shape in use itself: an earlier test of the process
        // may have left some of the new shapes kept.
        std::size_t inUseCompiled = 0;
        std::vector<long> work;
        for (int i = 0; i < kNewShapes; ++i) {
            const long before = worker_allocations::made;
            way.evaluate(textOfShape(way.firstShape + i));
            work.push_back(worker_allocations::made - before);
            const std::size_t compiledBefore = gw::compilationsOnThisThread();
            gw::evaluateExpression(textOfShape(4095, i));
            inUseCompiled += gw::compilationsOnThisThread() - compiledBefore;
        }
        EXPECT_EQ(inUseCompiled, 0u) << "the shape in use was compiled again";
        // One shape compiled, at most one let go: each call's work is that of
        // the typical call, not hundreds of shapes freed.
        const long typical = median(work);
        for (int i = 0; i < kNewShapes; ++i)
            EXPECT_LE(work[static_cast<std::size_t>(i)], 2 * typical)
                << "call " << i + 1 << " of " << kNewShapes << " new shapes (typical: " << typical << ")";
    }
}

// Shapes let go and compiled again read every text as the library reads it as written.
TEST(ExpressionShapesKept, TextsReadAsWrittenWhateverTheEvaluatorLetGo) {
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < kNewShapes; i += 7) {
            const std::string text = textOfShape(i, round ? -0.25 : 121);
            const gwtest::ExpressionOutcome shared = gwtest::outcomeOf(&gw::evaluateExpression, text);
            const gwtest::ExpressionOutcome written = gwtest::outcomeOf(&gw::evaluateAsWritten, text);
            ASSERT_TRUE(shared.result.compiled) << text;
            EXPECT_TRUE(gwtest::sameValue(shared.result.value, written.result.value))
                << text << ": " << gwtest::describe(shared) << " vs " << gwtest::describe(written);
        }
    }
}
