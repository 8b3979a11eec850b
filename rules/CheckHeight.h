// A named height at which an approach is judged, with its selection condition.
#pragma once
#include <string>

#include "rules/ConditionCheck.h"

class CheckHeight {
public:
    CheckHeight() = default;
    CheckHeight(const std::string& name, int height, const std::string& condition,
                const std::string& description);

    int getHeight() const { return height; }
    // Keeps the height within 250 to 2000 ft and logs a clamp.
    void setHeight(int h);
    void setName(const std::string& text);
    std::string getName() const { return name; }

    ConditionCheck primaryCondition;
    std::string description;
    bool manualPreselect = false;

private:
    std::string name = "Untitled check height";
    int height = 1000;
};
