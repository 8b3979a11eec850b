// Publishes the plug-in's own datarefs and recomputes them every frame. The
// main object owns the one handler. This slice publishes, reading zero, the
// names the dataref snapshot reads; their values and the other published
// datarefs come with the published-dataref issue.
#pragma once
#include <vector>

#include "XPLMDataAccess.h"

class CustomDatarefHandler {
public:
    // Publishes the datarefs, then registers the per-frame loop (first call after 0.1 s).
    CustomDatarefHandler();
    // Unregisters the loop before anything published is withdrawn.
    ~CustomDatarefHandler();
    CustomDatarefHandler(const CustomDatarefHandler&) = delete;
    CustomDatarefHandler& operator=(const CustomDatarefHandler&) = delete;

    static float flightLoopCallback(float elapsedSinceLastCall, float elapsedSinceLastLoop,
                                    int counter, void* refcon);

private:
    std::vector<XPLMDataRef> published;
};
