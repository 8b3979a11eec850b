// The diagnostic window: the in-memory log with its own display level, the
// live state of the components, and the recorder's live dataref values. The
// main object owns it; it only reads, apart from the log's Clear button, the
// two rescan buttons, the airport search and the monitor's restart button.
#pragma once
#include <functional>
#include <set>
#include <string>

#include "navdata/NavRecords.h"
#include "ui/LogRows.h"
#include "ui/XPImgWindow.h"

class ConditionCheck;
class RequirementGroup;

class DebugWindow : public XPImgWindow {
public:
    explicit DebugWindow(WndMode mode);
    void buildInterface() override;

    // "[ERROR] " and the error text when the condition cannot be evaluated,
    // else "1" when it holds and "0" when it does not.
    static std::string SingleConditionCheckDebugToString(ConditionCheck& condition);

    // 0 DEBUG, 1 INFO, 2 ERROR: which log lines the log page shows.
    int displayLevel = 1;
    // The result of the last airport search.
    Apt_struct searchedAirport;

private:
    // The user ID as texts hold it whole and as the log writes it (its first
    // 8 characters); both empty without an ID.
    struct UserIdMask {
        std::string whole;
        std::string shown;
    };
    static UserIdMask userIdMask();
    // An outside text as the window shows it: the whole user ID in it
    // appears only as the log writes it.
    static std::string shownText(const std::string& text);

    // One tab; false when its page raised an error (logged once per text),
    // after which nothing more is built in this frame.
    bool buildTab(const char* label, const std::function<void()>& page);
    void buildLogPage();
    void buildStatusPage();
    void buildDatarefsPage();

    // Parts of the status page (DebugStatusPage.cpp).
    void buildVersionLines();
    void buildNavigationLines();
    void buildWindowStatus();
    void buildApproachMonitorNode();
    void buildProfileNodes();
    void buildRequirementGroups();
    void buildTouchdownLines();
    void buildNetworkResults();
    void drawSingleRequirementGroupDebugDropdown(RequirementGroup& group);
    // SingleConditionCheckDebugToString of a copy's condition; what the
    // evaluation logs is logged once per condition text.
    std::string conditionLine(ConditionCheck& condition);

    // The error text last logged; cleared by a frame without error.
    std::string lastError;
    // What the log page shows of the log.
    LogRows logRows;
    // The texts of the conditions whose lines the requirement nodes logged.
    std::set<std::string> conditionsLogged;
};
