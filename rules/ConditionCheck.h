// One condition of the rule language and its evaluation state.
// (First slice: holds the text; evaluation comes with the rule language.)
#pragma once
#include <optional>
#include <string>

class AllDref;

struct ConditionResult {
    std::optional<std::string> error;
    bool met = false;
};

class ConditionCheck {
public:
    ConditionCheck();
    explicit ConditionCheck(const std::string& text);

    std::string getCondition() const { return condition; }
    bool setCondition(const std::string& text);
    ConditionResult isMet();
    bool isLiveCapable() const { return liveCapable; }

    void setDrefSource(AllDref* sample);
    void setDrefSource(AllDref* previous, AllDref* current, AllDref* next);

private:
    bool liveCapable = false;
    std::string condition;
    AllDref* previousSource = nullptr;
    AllDref* currentSource = nullptr;
    AllDref* nextSource = nullptr;
};
