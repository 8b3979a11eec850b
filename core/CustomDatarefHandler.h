// Publishes the plug-in's own datarefs and recomputes them every frame. The
// main object owns the one handler. This slice runs its per-frame loop; the
// published datarefs come with the published-dataref issue.
#pragma once

class CustomDatarefHandler {
public:
    // Registers the per-frame loop, first call after 0.1 s.
    CustomDatarefHandler();
    // Unregisters the loop before anything published is withdrawn.
    ~CustomDatarefHandler();
    CustomDatarefHandler(const CustomDatarefHandler&) = delete;
    CustomDatarefHandler& operator=(const CustomDatarefHandler&) = delete;

    static float flightLoopCallback(float elapsedSinceLastCall, float elapsedSinceLastLoop,
                                    int counter, void* refcon);
};
