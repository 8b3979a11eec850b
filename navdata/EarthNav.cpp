#include "navdata/EarthNav.h"

#include <exception>
#include <utility>

#include "XPLMProcessing.h"
#include "core/Log.h"
#include "navdata/NavDataFiles.h"
#include "navdata/NearbySearch.h"
#include "ui/SplashWindow.h"

namespace {

// The loops' signatures as they appear in the log.
constexpr const char* kAptLoopSignature =
    "static float EarthNav::loadingAptFlightLoopCallback(float, float, int, void*)";
constexpr const char* kNavLoopSignature =
    "static float EarthNav::loadingNavFlightLoopCallback(float, float, int, void*)";
constexpr const char* kNearbyAptLoopSignature =
    "static float EarthNav::nearbyAptFlightLoopCallback(float, float, int, void*)";
constexpr const char* kNearbyNavLoopSignature =
    "static float EarthNav::nearbyNavFlightLoopCallback(float, float, int, void*)";

// Runs one loop body; nothing thrown reaches the simulator.
template <typename Body>
float guardedLoop(const char* signature, Body body) {
    try {
        return body();
    } catch (const std::exception& e) {
        Log(ERROR, "Exception in (%s) = %s", signature, e.what());
    } catch (...) {
        Log(ERROR, "Exception in (%s) = %s", signature, "unknown exception");
    }
    return 10;
}

void joinThread(std::thread& thread, const char* which) {
    try {
        if (thread.joinable()) thread.join();
    } catch (const std::exception& e) {
        Log(ERROR, "Exception in EarthNav.class: %s: %s", which, e.what());
    } catch (...) {
        Log(ERROR, "Unkonwn error in EarthNav.class %s", which);
    }
}

}  // namespace

EarthNav* EarthNav::Instance() {
    static EarthNav instance;
    return &instance;
}

EarthNav::EarthNav()
    : latitudeRef("sim/flightmodel/position/latitude"),
      longitudeRef("sim/flightmodel/position/longitude"),
      truePsiRef("sim/flightmodel/position/true_psi") {}

EarthNav::~EarthNav() {
    // Normally stop has joined everything; at unload without a stop, no thread
    // may run on into unloaded code.
    stopRequested = true;
    for (std::thread* thread : {&aptLoader, &navLoader, &aptNearby, &navNearby})
        if (thread->joinable()) thread->join();
}

void EarthNav::start() {
    stopRequested = false;
    XPLMRegisterFlightLoopCallback(loadingAptFlightLoopCallback, 2.0f, this);
    XPLMRegisterFlightLoopCallback(loadingNavFlightLoopCallback, 5.0f, this);
    XPLMRegisterFlightLoopCallback(nearbyAptFlightLoopCallback, 10.0f, this);
    XPLMRegisterFlightLoopCallback(nearbyNavFlightLoopCallback, 15.0f, this);
}

void EarthNav::stop() {
    stopRequested = true;
    XPLMUnregisterFlightLoopCallback(loadingAptFlightLoopCallback, this);
    XPLMUnregisterFlightLoopCallback(loadingNavFlightLoopCallback, this);
    XPLMUnregisterFlightLoopCallback(nearbyAptFlightLoopCallback, this);
    XPLMUnregisterFlightLoopCallback(nearbyNavFlightLoopCallback, this);
    // The loaders see the stop request at their next line and the searches end
    // after one pass, so these joins are short.
    joinThread(aptLoader, "AptLoader");
    joinThread(navLoader, "NavLoader");
    joinThread(aptNearby, "AptNearbyLoader");
    joinThread(navNearby, "NavNearbyLoader");
}

float EarthNav::loadingAptFlightLoopCallback(float, float, int, void* refcon) {
    auto* nav = static_cast<EarthNav*>(refcon);
    return guardedLoop(kAptLoopSignature, [nav]() -> float {
        SplashWindow* splash = SplashWindow::Instance();
        if (nav->aptLoader.joinable() && nav->aptLoaded) {
            nav->aptLoader.join();
            Log(DEBUG, "Finished loading airports");
            splash->loading = false;
            splash->show(4, true);
        }
        nav->clearAirportsIfRequested();
        // Not joinable: no loader writes the list, so it may be read here.
        if (!nav->aptLoader.joinable() && nav->airports.empty()) {
            Log(DEBUG, "Starting thread: apt_loader");
            // Cleared before the thread exists: a quick loader could otherwise
            // set it before this line and the load would never be collected.
            nav->aptLoaded = false;
            nav->aptLoader = std::thread(&EarthNav::aptReadFile, nav);
            splash->loading = true;
            splash->show(90, false);
            // Collected a second from now even if the loader is done already.
            return 1.0f;
        }
        return nav->aptLoaded ? 10.0f : 1.0f;
    });
}

float EarthNav::loadingNavFlightLoopCallback(float, float, int, void* refcon) {
    auto* nav = static_cast<EarthNav*>(refcon);
    return guardedLoop(kNavLoopSignature, [nav]() -> float {
        if (nav->navLoader.joinable() && nav->navLoaded) {
            nav->navLoader.join();
            Log(DEBUG, "Finished loading navaids");
        }
        nav->clearNavaidsIfRequested();
        if (!nav->navLoader.joinable() && nav->navaids.empty()) {
            Log(DEBUG, "Starting thread: nav_loader");
            nav->navLoaded = false;
            nav->navLoader = std::thread(&EarthNav::navReadFile, nav);
            return 1.0f;
        }
        return nav->navLoaded ? 10.0f : 1.0f;
    });
}

float EarthNav::nearbyAptFlightLoopCallback(float, float, int, void* refcon) {
    auto* nav = static_cast<EarthNav*>(refcon);
    return guardedLoop(kNearbyAptLoopSignature, [nav]() -> float {
        nav->searchLat = static_cast<double>(nav->latitudeRef);
        nav->searchLon = static_cast<double>(nav->longitudeRef);
        // The completion flag comes first: while it is clear a loader writes the list.
        if (nav->aptLoaded && !nav->aptClearRequested && !nav->airports.empty() && !nav->aptNearbyBusy) {
            if (nav->aptNearby.joinable()) nav->aptNearby.join();
            nav->aptNearbyBusy = true;
            try {
                nav->aptNearby = std::thread(&EarthNav::aptFindNearby, nav);
            } catch (...) {
                nav->aptNearbyBusy = false;
                throw;
            }
        }
        return 10.0f;
    });
}

float EarthNav::nearbyNavFlightLoopCallback(float, float, int, void* refcon) {
    auto* nav = static_cast<EarthNav*>(refcon);
    return guardedLoop(kNearbyNavLoopSignature, [nav]() -> float {
        if (nav->navLoaded && !nav->navClearRequested && !nav->navaids.empty() && !nav->navNearbyBusy) {
            if (nav->navNearby.joinable()) nav->navNearby.join();
            nav->navNearbyBusy = true;
            try {
                nav->navNearby = std::thread(&EarthNav::navFindNearby, nav);
            } catch (...) {
                nav->navNearbyBusy = false;
                throw;
            }
        }
        return 10.0f;
    });
}

void EarthNav::aptFindNearby() {
    std::vector<Apt_struct> found;
    try {
        found = findNearbyAirports(airports, searchLat, searchLon);
    } catch (...) {
        // Out of memory for the list itself: the previous list stays.
        aptNearbyBusy = false;
        return;
    }
    {
        std::lock_guard<std::mutex> lock(aptNearbyMutex);
        nearbyApts.swap(found);
    }
    aptNearbyBusy = false;
}

void EarthNav::navFindNearby() {
    std::vector<XPNavAid> found;
    try {
        found = findNearbyNavaids(navaids, searchLat, searchLon);
    } catch (...) {
        navNearbyBusy = false;
        return;
    }
    {
        std::lock_guard<std::mutex> lock(navNearbyMutex);
        nearbyNavs.swap(found);
    }
    navNearbyBusy = false;
}

std::vector<Apt_struct> EarthNav::getNearbyApts() {
    std::lock_guard<std::mutex> lock(aptNearbyMutex);
    return nearbyApts;
}

std::vector<XPNavAid> EarthNav::getNearbyNav() {
    std::lock_guard<std::mutex> lock(navNearbyMutex);
    return nearbyNavs;
}

Apt_struct EarthNav::findAirportByICAO(std::string icao) {
    if (!aptLoaded || aptClearRequested) return Apt_struct();
    for (const Apt_struct& airport : airports)
        if (airport.icao == icao) return airport;
    return Apt_struct();
}

std::size_t EarthNav::airportCount() const {
    return aptLoaded && !aptClearRequested ? airports.size() : 0;
}

std::size_t EarthNav::navaidCount() const {
    return navLoaded && !navClearRequested ? navaids.size() : 0;
}

void EarthNav::loadAptDat() {
    Log(DEBUG, "Deleting apt list");
    aptClearRequested = true;
}

void EarthNav::loadNavDat() {
    Log(DEBUG, "Deleting nav list");
    navClearRequested = true;
}

void EarthNav::clearAirportsIfRequested() {
    if (!aptClearRequested || aptLoader.joinable() || aptNearbyBusy) return;
    airports.clear();
    airportIcaos.clear();
    aptClearRequested = false;
}

void EarthNav::clearNavaidsIfRequested() {
    if (!navClearRequested || navLoader.joinable() || navNearbyBusy) return;
    navaids.clear();
    navClearRequested = false;
}

void EarthNav::aptReadFile() {
    try {
        AirportFileReader(airports, airportIcaos, firstAirportPending, stopRequested).readAll();
    } catch (const std::exception& e) {
        Log(ERROR, "Exception in (%s) = %s", "void EarthNav::aptReadFile()", e.what());
        airports.clear();
        airportIcaos.clear();
    }
    // Last: whoever sees the flag set sees the whole list.
    aptLoaded = true;
}

void EarthNav::aptParse(std::ifstream& file) {
    AirportFileReader(airports, airportIcaos, firstAirportPending, stopRequested).parse(file);
}

void EarthNav::aptSaveToVector(Apt_struct airport) {
    AirportFileReader(airports, airportIcaos, firstAirportPending, stopRequested).save(std::move(airport));
}

void EarthNav::navReadFile() {
    bool complete = false;
    try {
        complete = NavaidFileReader(navaids, stopRequested).readAll();
    } catch (...) {
        navaids.clear();
    }
    if (complete) navLoaded = true;
}
