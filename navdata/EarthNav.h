// The navigation database: airports, runways and navaids from the simulator's
// files, the ones near the aircraft, and the current runway and approach.
#pragma once

class EarthNav {
public:
    static EarthNav* Instance();

    // Registers the database's flight loops; stop unregisters them and joins
    // every loader and search thread.
    void start();
    void stop();

private:
    EarthNav() = default;
};
