// The edit form of one check height in the settings window's dialog: plain
// texts and numbers that become a check height only when applied.
#pragma once
#include <string>

#include "rules/CheckHeight.h"

struct CheckHeightHolder {
    std::string name;
    std::string condition;
    int height = 0;      // unchecked while editing
    int checkState = 0;  // the "Check" button's state
    std::string description;

    static CheckHeightHolder from_checkHeight(const CheckHeight& checkHeight);
    // A new check height: default name for an empty one, the condition
    // evaluated once, the height kept within its limits (logged when clamped),
    // not chosen by hand.
    CheckHeight to_checkHeight() const;
};
