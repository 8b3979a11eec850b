// The live touchdown indicator behind the touchdown-indicator window: its
// flight loop, registered at start and unregistered at stop, measures nothing.
#pragma once

class TouchdownIndicator {
public:
    static TouchdownIndicator* Instance();
    TouchdownIndicator(const TouchdownIndicator&) = delete;
    TouchdownIndicator& operator=(const TouchdownIndicator&) = delete;

    // Registers the indicator's loop, first call after 10 s, then every frame.
    void start();
    // Unregisters the loop; never throws.
    void stop();

    static float touchdownIndicatorCallback(float elapsedSinceLastCall,
                                            float elapsedSinceLastLoop, int counter,
                                            void* refcon);

private:
    TouchdownIndicator() = default;
};
