// A named height at which an approach is judged, with its selection condition.
#pragma once
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "rules/ConditionCheck.h"

class CheckHeight {
public:
    CheckHeight() = default;
    // Stores the height as given (no limit) and evaluates the condition once.
    CheckHeight(const std::string& name, int height, const std::string& condition,
                const std::string& description);

    int getHeight() const { return height; }
    // Keeps the height within 250 to 2000 ft and logs a clamp.
    void setHeight(int h);
    void setName(const std::string& text);
    std::string getName() const { return name; }

    // The selection flag is not part of the JSON form: a height read back is not chosen by hand.
    nlohmann::ordered_json to_json() const;
    // False when the reading stopped at an error (logged).
    bool from_json(const nlohmann::ordered_json& j, bool unused = false);
    bool from_json(const nlohmann::ordered_json& j, ConditionReading conditions);

    ConditionCheck primaryCondition;
    std::string description;
    bool manualPreselect = false;

private:
    std::string name = "Untitled check height";
    int height = 1000;
};
