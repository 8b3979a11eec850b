#include "navdata/EarthNav.h"

#include <exception>
#include <utility>

#include "XPLMProcessing.h"
#include "core/Guard.h"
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

// A failed loop call runs again after this many seconds.
constexpr float kAfterFailure = 10.0f;

// A thread that cannot be joined is logged and left; the stop goes on.
constexpr gw::FailureLine kJoinFailure{ERROR, "Exception in EarthNav.class: %s: %s",
                                       "Unkonwn error in EarthNav.class %s"};

void joinThread(std::thread& thread, const char* which) {
    gw::guarded(which, [&thread] {
        if (thread.joinable()) thread.join();
    }, kJoinFailure);
}

void stopWorker(gw::WakeableThread& worker, const char* which) {
    gw::guarded(which, [&worker] { worker.stop(); }, kJoinFailure);
}

}  // namespace

// The members of one kind of list, airports or navaids, and the lines that
// tell them apart in the log, so that one body serves both loader loops, both
// nearby loops, both searches and both reloads.
template <typename Record>
struct NavList {
    std::vector<Record>& list;
    std::thread& loader;
    std::atomic<bool>& loaded;
    gw::WakeableThread& nearby;
    std::atomic<bool>& nearbyBusy;
    std::mutex& nearbyMutex;
    std::vector<Record>& nearbyList;
    std::atomic<bool>& clearRequested;
    const char* finishedLine;  // when the loop collects the loader
    const char* startingLine;  // when the loop starts it
};

namespace {

// Empties a list that the debug window asked to reload, once neither its
// loader nor its search runs; `alsoClear` empties what belongs to the list.
template <typename Record, typename AlsoClear>
void clearIfRequested(const NavList<Record>& kind, AlsoClear alsoClear) {
    if (!kind.clearRequested || kind.loader.joinable() || kind.nearbyBusy) return;
    kind.list.clear();
    alsoClear();
    kind.clearRequested = false;
}

// A loader loop's call: collects a finished loader, empties the list on
// request and starts a loader for an empty list; `onCollected` and
// `onStarted` run right after those steps.
template <typename Record, typename Read, typename AlsoClear, typename OnCollected, typename OnStarted>
float loaderLoop(const NavList<Record>& kind, Read read, AlsoClear alsoClear, OnCollected onCollected,
                 OnStarted onStarted) {
    if (kind.loader.joinable() && kind.loaded) {
        kind.loader.join();
        Log(DEBUG, "%s", kind.finishedLine);
        onCollected();
    }
    clearIfRequested(kind, alsoClear);
    // Not joinable: no loader writes the list, so it may be read here.
    if (!kind.loader.joinable() && kind.list.empty()) {
        Log(DEBUG, "%s", kind.startingLine);
        // Cleared before the thread exists: a quick loader could otherwise
        // set it before this line and the load would never be collected.
        kind.loaded = false;
        kind.loader = std::thread(read);
        onStarted();
        // Collected a second from now even if the loader is done already.
        return 1.0f;
    }
    return kind.loaded ? 10.0f : 1.0f;
}

// A nearby loop's call: wakes the search for a complete list unless one runs.
template <typename Record>
void startSearch(const NavList<Record>& kind) {
    // The completion flag comes first: while it is clear a loader writes the list.
    if (!kind.loaded || kind.clearRequested || kind.list.empty() || kind.nearbyBusy) return;
    kind.nearbyBusy = true;
    try {
        kind.nearby.wake();
    } catch (...) {
        kind.nearbyBusy = false;
        throw;
    }
}

// A search's body, on its thread: the nearby list is replaced under its lock.
template <typename Record, typename Find>
void searchNearby(const NavList<Record>& kind, Find find) {
    std::vector<Record> found;
    try {
        found = find();
    } catch (...) {
        // Out of memory for the list itself: the previous list stays.
        kind.nearbyBusy = false;
        return;
    }
    // Whoever sees the new list also sees the search ended (a reload waits
    // for it).
    std::lock_guard<std::mutex> lock(kind.nearbyMutex);
    kind.nearbyList.swap(found);
    kind.nearbyBusy = false;
}

template <typename Record>
std::vector<Record> copyOfNearby(const NavList<Record>& kind) {
    std::lock_guard<std::mutex> lock(kind.nearbyMutex);
    return kind.nearbyList;
}

void nothing() {}

}  // namespace

EarthNav* EarthNav::Instance() {
    static EarthNav instance;
    return &instance;
}

EarthNav::EarthNav()
    : aptNearby([this] { aptFindNearby(); }),
      navNearby([this] { navFindNearby(); }),
      latitudeRef("sim/flightmodel/position/latitude"),
      longitudeRef("sim/flightmodel/position/longitude"),
      truePsiRef("sim/flightmodel/position/true_psi") {}

EarthNav::~EarthNav() {
    // Normally stop has joined everything; at unload without a stop, no thread
    // may run on into unloaded code.
    stopRequested = true;
    for (std::thread* thread : {&aptLoader, &navLoader})
        if (thread->joinable()) thread->join();
    aptNearby.stop();
    navNearby.stop();
}

void EarthNav::start() {
    stopRequested = false;
    // A thread start costs a frame up to milliseconds on a busy machine: the
    // searches' threads start here, at enable, and the loops only wake them.
    aptNearby.start();
    navNearby.start();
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
    const bool airportsLoading = aptLoader.joinable();
    joinThread(aptLoader, "AptLoader");
    // The airport loop will not collect this load: the splash stops showing it.
    if (airportsLoading && !aptLoader.joinable()) SplashWindow::Instance()->loading = false;
    joinThread(navLoader, "NavLoader");
    stopWorker(aptNearby, "AptNearbyLoader");
    stopWorker(navNearby, "NavNearbyLoader");
}

NavList<Apt_struct> EarthNav::airportList() {
    return {airports,
            aptLoader,
            aptLoaded,
            aptNearby,
            aptNearbyBusy,
            aptNearbyMutex,
            nearbyApts,
            aptClearRequested,
            "Finished loading airports",
            "Starting thread: apt_loader"};
}

NavList<XPNavAid> EarthNav::navaidList() {
    return {navaids,
            navLoader,
            navLoaded,
            navNearby,
            navNearbyBusy,
            navNearbyMutex,
            nearbyNavs,
            navClearRequested,
            "Finished loading navaids",
            "Starting thread: nav_loader"};
}

float EarthNav::loadingAptFlightLoopCallback(float, float, int, void* refcon) {
    auto* nav = static_cast<EarthNav*>(refcon);
    return gw::guardedValue(kAfterFailure, kAptLoopSignature, [nav]() -> float {
        SplashWindow* splash = SplashWindow::Instance();
        return loaderLoop(
            nav->airportList(), [nav] { nav->aptReadFile(); }, [nav] { nav->airportIcaos.clear(); },
            [splash] {
                splash->loading = false;
                splash->show(4, true);
            },
            [splash] {
                splash->loading = true;
                splash->show(90, false);
            });
    });
}

float EarthNav::loadingNavFlightLoopCallback(float, float, int, void* refcon) {
    auto* nav = static_cast<EarthNav*>(refcon);
    return gw::guardedValue(kAfterFailure, kNavLoopSignature, [nav]() -> float {
        return loaderLoop(nav->navaidList(), [nav] { nav->navReadFile(); }, nothing, nothing, nothing);
    });
}

float EarthNav::nearbyAptFlightLoopCallback(float, float, int, void* refcon) {
    auto* nav = static_cast<EarthNav*>(refcon);
    return gw::guardedValue(kAfterFailure, kNearbyAptLoopSignature, [nav]() -> float {
        // Both searches use the position taken here.
        nav->searchLat = static_cast<double>(nav->latitudeRef);
        nav->searchLon = static_cast<double>(nav->longitudeRef);
        startSearch(nav->airportList());
        return 10.0f;
    });
}

float EarthNav::nearbyNavFlightLoopCallback(float, float, int, void* refcon) {
    auto* nav = static_cast<EarthNav*>(refcon);
    return gw::guardedValue(kAfterFailure, kNearbyNavLoopSignature, [nav]() -> float {
        startSearch(nav->navaidList());
        return 10.0f;
    });
}

void EarthNav::aptFindNearby() {
    searchNearby(airportList(), [this] { return findNearbyAirports(airports, searchLat, searchLon); });
}

void EarthNav::navFindNearby() {
    searchNearby(navaidList(), [this] { return findNearbyNavaids(navaids, searchLat, searchLon); });
}

std::vector<Apt_struct> EarthNav::getNearbyApts() { return copyOfNearby(airportList()); }

std::vector<XPNavAid> EarthNav::getNearbyNav() { return copyOfNearby(navaidList()); }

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

bool EarthNav::onAirportLoader(const char* operation) const {
    if (std::this_thread::get_id() == aptLoaderThread.load()) return true;
    Log(ERROR, "%s refused: only the airport loader fills the airport list", operation);
    return false;
}

void EarthNav::aptReadFile() {
    aptLoaderThread = std::this_thread::get_id();
    try {
        AirportFileReader(airports, airportIcaos, firstAirportPending, stopRequested).readAll();
    } catch (const std::exception& e) {
        Log(ERROR, "Exception in (%s) = %s", "void EarthNav::aptReadFile()", e.what());
        airports.clear();
        airportIcaos.clear();
    }
    aptLoaderThread = std::thread::id();
    // Last: whoever sees the flag set sees the whole list.
    aptLoaded = true;
}

void EarthNav::aptParse(std::ifstream& file) {
    if (!onAirportLoader("aptParse")) return;
    AirportFileReader(airports, airportIcaos, firstAirportPending, stopRequested).parse(file);
}

void EarthNav::aptSaveToVector(Apt_struct airport) {
    if (!onAirportLoader("aptSaveToVector")) return;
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
