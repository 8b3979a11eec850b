// Measures every ground contact live, independently of the recording, and
// shows the touchdown-indicator window during the rollout. Simulator thread
// only: its loop runs every frame.
#pragma once
#include <deque>
#include <memory>

#include "analysis/TouchdownRecords.h"

class TouchdownIndicator {
public:
    static TouchdownIndicator* Instance();
    ~TouchdownIndicator();
    TouchdownIndicator(const TouchdownIndicator&) = delete;
    TouchdownIndicator& operator=(const TouchdownIndicator&) = delete;

    // Looks up the datarefs it reads and registers the indicator's loop, first
    // call after 10 s, then every frame. The records survive a stop and a start.
    void start();
    // Unregisters the loop; never throws.
    void stop();

    // Finished records, oldest first (for the windows).
    std::deque<TDI_Touchdown> getTouchdowns() const { return records.touchdowns(); }
    // The contact being measured (all zero between contacts).
    TDI_Touchdown getCurrentTouchdown() const { return records.current(); }

    static float touchdownIndicatorCallback(float elapsedSinceLastCall, float elapsedSinceLastLoop,
                                            int counter, void* refcon);

    // The three steps of one run.
    void checkTouchdown();
    void removeOldTouchdowns();
    // Shows the window during the rollout when there is something to show;
    // hides it otherwise, unless the pilot opened it.
    void checkWindow();

private:
    TouchdownIndicator();
    void run();

    struct Readers;
    std::unique_ptr<Readers> readers;
    TouchdownRecords records;
    bool registered = false;
};
