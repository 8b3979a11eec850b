// One pass of the approach monitor over the aircraft profile's requirement
// groups against one sample: a coloured line per failing requirement, a green
// line per group that passes now after failing within the last 5 s.
#pragma once
#include <atomic>
#include <string>
#include <vector>

#include <imgui.h>

#include "core/Clock.h"

class AllDref;
class RequirementGroup;

// One line of the approach-monitor window.
struct ApproachMonitorMessage {
    ImVec4 color;
    int type = -1;  // the failing requirement's type, -1 for a green line
    std::string text;
};

// Stable, passed and recovered lines and frames.
extern const ImVec4 kMonitorGreen;

struct MonitorPassResult {
    std::vector<ApproachMonitorMessage> lines;
    int highestType = 0;     // greatest type among the failing requirements, 0 when none
    bool abandoned = false;  // stopped before every group was judged
};

// Judges the live-capable groups in order; Info requirements are skipped. The
// conditions evaluate against `sample` and note their failures in their own
// state. `stop` is looked at before each group: once set, the pass is abandoned.
MonitorPassResult evaluateLiveGroups(std::vector<RequirementGroup>& groups, AllDref& sample,
                                     gw::UtcTime now, const std::atomic<bool>& stop);
