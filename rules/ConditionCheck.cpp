#include "rules/ConditionCheck.h"

ConditionCheck::ConditionCheck() = default;

ConditionCheck::ConditionCheck(const std::string& text) { setCondition(text); }

bool ConditionCheck::setCondition(const std::string& text) {
    condition = text;
    return true;
}

ConditionResult ConditionCheck::isMet() { return ConditionResult{}; }

void ConditionCheck::setDrefSource(AllDref* sample) { setDrefSource(sample, sample, sample); }

void ConditionCheck::setDrefSource(AllDref* previous, AllDref* current, AllDref* next) {
    previousSource = previous;
    currentSource = current;
    nextSource = next;
}
