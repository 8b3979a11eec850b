// Thread-safe holder of the current value of one simulator dataref, read as a
// number, an array element or text. Only the simulator's main thread resolves
// and refreshes a holder; any thread may copy and read one.
#pragma once
#include <cstddef>
#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

#include "XPLMDataAccess.h"

class ManagedDataref {
public:
    // Most elements kept of an array dataref, most characters of a text one.
    static constexpr int maxElements = 29;
    static constexpr int maxTextLength = 99;

    ManagedDataref();
    // A holder of values read before: `count` numbers, or a text for a bytes dataref.
    ManagedDataref(std::string name, XPLMDataRef dataRef, int type, const float* numbers, std::size_t count,
                   const std::string& text);
    ManagedDataref(const ManagedDataref& other);
    ManagedDataref& operator=(const ManagedDataref& other);
    ~ManagedDataref() = default;

    // Looks the name up in the simulator; a dataref its publisher withdrew is
    // not found. An empty name changes nothing.
    void init(std::string name);
    // With nameOnly, stores the name without a lookup.
    void init(std::string name, bool nameOnly);
    // Reads the current value from the simulator.
    void update();

    // Element `index` as a number; -1 for a holder without numeric values.
    // An index outside the values held throws std::out_of_range.
    double val(int index) const;
    double val() const { return val(0); }
    // The text of a bytes dataref, "invalid nav" for any other type.
    std::string valS() const;

    void set(float value);
    void set(std::string text);

    int type() const;
    XPLMDataRef dataRef() const;
    std::string name() const;
    // Compares without copying the name.
    bool hasName(const std::string& name) const;

private:
    void copyFrom(const ManagedDataref& other);

    XPLMDataRef handle = nullptr;
    int dataType = 0;
    std::string drefName = "null";
    std::vector<float> values;
    char textValue[maxTextLength + 1];
    mutable std::shared_mutex lock;
};

// Reads a dataref's current value from the simulator (simulator thread only):
// appends its numbers, at most ManagedDataref::maxElements, to `numbers` and
// returns how many; a bytes dataref gives no numbers and its text, at most
// ManagedDataref::maxTextLength characters, in `text`.
std::size_t readDataref(XPLMDataRef dataRef, int type, std::vector<float>& numbers, std::string& text);

// A dataref the simulator publishes now: found, good and of a known type.
struct FoundDataref {
    XPLMDataRef dataRef;
    int type;
};

// Looks the name up without a log line: an aircraft's own plug-in may
// publish its datarefs late, or withdraw them and publish them again.
// Simulator thread only (none elsewhere).
std::optional<FoundDataref> findPublishedDataref(const std::string& name);

// The line of a name the simulator does not know: this text, then the name.
inline constexpr const char* kDatarefNotFound = "Dataref not found (ManagedDataref)";
void logDatarefNotFound(const std::string& name);
