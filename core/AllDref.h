// A time-stamped snapshot of a set of datarefs: the built-in names, the aircraft
// profile's replacement names and every name a component asked for. The
// recorder refreshes its live snapshot every cycle and records copies of it.
#pragma once
#include <array>
#include <exception>
#include <shared_mutex>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include "core/ManagedDataref.h"

// A name the simulator does not know, or one a snapshot cannot add from the
// calling thread.
class AdditionalDatarefNotFoundException : public std::exception {
public:
    explicit AdditionalDatarefNotFoundException(std::string name) : drefName(std::move(name)) {}
    const char* what() const noexcept override { return "Dataref not found"; }
    const std::string& name() const noexcept { return drefName; }

private:
    std::string drefName;
};

class AllDref {
public:
    // The live snapshot is refreshed on the simulator's main thread and learns
    // names that workers ask for; a recorded sample holds what it recorded.
    enum class Role { Recorded, Live };

    static const std::array<const char*, 25> builtinNames;

    AllDref() = default;
    explicit AllDref(Role role) : role(role) {}
    // A copy is a recorded sample of its source, whatever the source's role.
    AllDref(const AllDref& other);
    // A recorded copy for a worker thread: it answers from the values it holds,
    // and a name it lacks is passed on to this snapshot, which (when live)
    // adds it at its next refresh.
    AllDref workerCopy();
    AllDref(AllDref&& other) noexcept;
    // Assignment takes the values and keeps this snapshot's role.
    AllDref& operator=(const AllDref& other);
    AllDref& operator=(AllDref&& other) noexcept;

    // Empties the holders, then adds the built-in names and the extra names.
    void init(std::vector<std::string> extraNames);
    void clearAdditonalList();
    // Refreshes every holder and stamps the time (simulator thread only).
    void update();
    // A copy of the holder for the name, added on first request.
    ManagedDataref getAdditional(std::string name, bool resolveAlias);

    boost::posix_time::ptime getTimestamp() const;
    bool isLive() const { return role == Role::Live; }
    // Names held, in list order.
    std::vector<std::string> heldNames() const;
    // Names asked for off the simulator thread, waiting for the next refresh.
    std::vector<std::string> pendingNames() const;

private:
    // Index of the holder for the name, or -1. The caller holds the lock.
    int find(const std::string& name) const;
    void addPendingNames();
    // Notes a name asked for off the simulator thread, for the next refresh.
    // The caller holds no lock of this snapshot.
    void askForName(const std::string& name);

    Role role = Role::Recorded;
    boost::posix_time::ptime timestamp;
    std::vector<ManagedDataref> datarefs;
    std::vector<std::string> pending;
    // Where a worker's copy passes the names it lacks; none for other copies.
    AllDref* namesGoTo = nullptr;
    mutable std::shared_mutex lock;
};
