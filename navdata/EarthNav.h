// The navigation database: airports, runways and navaids from the simulator's
// files, the ones near the aircraft, and the current runway and approach.
// Four flight loops on the simulator's thread start and collect its loader
// threads and wake its two search threads; the threads read only the lists and
// the position copied for them, never the simulator.
#pragma once
#include <atomic>
#include <cstddef>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "core/DataRefAccess.h"
#include "core/WakeableThread.h"
#include "navdata/NavRecords.h"
#include "navdata/XPNavAid.h"

class AllDref;
template <typename Record>
struct NavList;

class EarthNav {
public:
    static EarthNav* Instance();
    ~EarthNav();
    EarthNav(const EarthNav&) = delete;
    EarthNav& operator=(const EarthNav&) = delete;

    // Starts the two search threads, here rather than in a flight frame, and
    // registers the four loops (first calls after 2, 5, 10 and 15 s). Lists
    // loaded before stay; a load that a stop cut short starts again.
    void start();
    // Unregisters the loops and joins every loader and search thread; a load
    // in progress ends at its next line and drops its partial list, a search
    // ends after its pass.
    void stop();

    static float loadingAptFlightLoopCallback(float elapsedSinceLastCall, float elapsedSinceLastLoop,
                                              int counter, void* refcon);
    static float loadingNavFlightLoopCallback(float elapsedSinceLastCall, float elapsedSinceLastLoop,
                                              int counter, void* refcon);
    static float nearbyAptFlightLoopCallback(float elapsedSinceLastCall, float elapsedSinceLastLoop,
                                             int counter, void* refcon);
    static float nearbyNavFlightLoopCallback(float elapsedSinceLastCall, float elapsedSinceLastLoop,
                                             int counter, void* refcon);

    // Copies of the nearby lists; safe from any thread.
    std::vector<Apt_struct> getNearbyApts();
    std::vector<XPNavAid> getNearbyNav();

    // Main thread (debug window). The first airport whose ICAO code equals
    // `icao` exactly; an empty record when there is none or while airports load.
    Apt_struct findAirportByICAO(std::string icao);
    // Main thread (debug window): sizes of the full lists, 0 while they load.
    std::size_t airportCount() const;
    std::size_t navaidCount() const;
    // Whether an airport load is under way (started and not yet finished).
    bool airportsLoading() const { return !aptLoaded; }
    // Main thread (debug window): drop a list so that its loop loads it again.
    // The list is emptied at the loop's next call, once no thread reads it.
    void loadAptDat();
    void loadNavDat();

    // Bodies of the loader and search threads.
    void aptReadFile();
    // One airport file, and one airport, into the list: on the airport
    // loader's thread only (anywhere else they log and do nothing, as the
    // list may be read or filled meanwhile).
    void aptParse(std::ifstream& file);
    void aptSaveToVector(Apt_struct airport);
    void navReadFile();
    void aptFindNearby();
    void navFindNearby();

    // ---- Runway and approach detection (EarthNavDetection.cpp) ----------------
    // The runway direction the sample is on or lined up with among the
    // airports' runways (findRunway); empty when none is. Any thread, with its
    // own sample.
    std::optional<OnRunway> getRunway(AllDref& sample, std::vector<Apt_struct> airports);
    // Where the sample lies relative to one runway direction; no limits apply.
    // Runs for every sample of an approach and a rollout: neither argument is
    // copied, and the sample stays as it is.
    RunwayPosition getRunway(const AllDref& sample, const Rwy_struct& runway);
    // The localizers and glideslopes among the navaids that NAV1 is tuned to.
    std::vector<XPNavAid> getApproach(AllDref sample, std::vector<XPNavAid> navaids);
    // The same for a recorded sample: several navaids of a kind are filtered
    // by the sample's own true track, never by the aircraft's heading now.
    std::vector<XPNavAid> getRecordedApproach(AllDref& sample, std::vector<XPNavAid> navaids);
    // Renew onRunway and onApproach from the live snapshot and the nearby
    // lists; the recorder's loop, main thread.
    void updateOnRunway();
    void updateOnApproach();

    // The runway and the approach navaids detected for the live snapshot;
    // main thread only.
    std::optional<OnRunway> onRunway;
    std::vector<XPNavAid> onApproach;

private:
    EarthNav();

    // The aircraft's true heading: read from the simulator on its thread, the
    // last value read there on any other.
    float currentTrueHeading();
    // True on the airport loader's thread while it runs; logs the refused
    // operation anywhere else.
    bool onAirportLoader(const char* operation) const;

    // The members of each list, for the bodies both lists share.
    NavList<Apt_struct> airportList();
    NavList<XPNavAid> navaidList();

    std::vector<XPNavAid> navaids;
    std::vector<Apt_struct> airports;
    // The ICAO codes of `airports`: the duplicate test of a load.
    std::unordered_set<std::string> airportIcaos;

    std::vector<Apt_struct> nearbyApts;
    std::vector<XPNavAid> nearbyNavs;

    std::atomic<bool> firstAirportPending{true};
    std::atomic<bool> stopRequested{false};
    std::thread aptLoader;
    std::atomic<bool> aptLoaded{true};
    // The running airport loader's thread; no thread at other times.
    std::atomic<std::thread::id> aptLoaderThread{};
    std::thread navLoader;
    std::atomic<bool> navLoaded{false};
    gw::WakeableThread aptNearby;
    std::atomic<bool> aptNearbyBusy{false};
    std::mutex aptNearbyMutex;
    gw::WakeableThread navNearby;
    std::atomic<bool> navNearbyBusy{false};
    std::mutex navNearbyMutex;
    std::atomic<bool> aptClearRequested{false};
    std::atomic<bool> navClearRequested{false};

    // The aircraft's position, copied by the nearby-airport loop for both searches.
    std::atomic<double> searchLat{0};
    std::atomic<double> searchLon{0};

    DataRefAccess<double> latitudeRef;
    DataRefAccess<double> longitudeRef;
    // The aircraft's true heading, read by the approach detection.
    DataRefAccess<float> truePsiRef;
};
