// Profiles the plug-in no longer needs after a download, freed on a thread of
// their own: the rules an adopted download replaced, the version
// information's previous copy, and a download whose take-over ended before it
// was adopted. A profile at the answer's limits holds thousands of
// conditions; freeing them on the simulator thread, even a piece a frame,
// costs frames up to tens of milliseconds, mostly in the allocator, which
// tidies up in a single free what many small frees of memory a worker
// allocated left behind.
#pragma once
#include <mutex>
#include <vector>

#include "core/WakeableThread.h"
#include "rules/AircraftConfig.h"

class ProfileRelease {
public:
    static ProfileRelease& Instance();
    ~ProfileRelease() = default;  // stops the thread first: everything handed over is freed
    ProfileRelease(const ProfileRelease&) = delete;
    ProfileRelease& operator=(const ProfileRelease&) = delete;

    // Starts the thread that frees (the plug-in's enable): it waits for profiles.
    void start();
    // Has the thread free what it holds, then joins it (the plug-in's
    // disable, which may wait for that); never throws.
    void stop() noexcept;
    // Takes `profile` over for the thread to free (simulator thread). While
    // no thread runs, and without the memory to keep it, `profile` is left
    // whole to the caller, who frees it.
    void add(AircraftConfig&& profile) noexcept;
    // Nothing waits to be freed or is being freed.
    bool empty() const;

private:
    ProfileRelease() = default;
    // The thread's pass: frees what waits.
    void freeWaiting();

    mutable std::mutex mutex;
    std::vector<AircraftConfig> waiting;
    bool freeing = false;
    // Last: stopped, and so done with what waits, before it goes.
    gw::WakeableThread thread{[this] { freeWaiting(); }};
};
