/*
 * Keeps a copy of one simulator dataref under a shared_mutex: its handle, type bits, name, numbers
 * and a text buffer. Readers take the lock shared, while init, update, set and assignment take it
 * exclusively. Lookups and reads go to the simulator only on its thread; elsewhere they are logged
 * and refused, and the copy stays as it was. readDataref turns the SDK's type bits into one read
 * call.
 */
#include "core/ManagedDataref.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <stdexcept>

#include "core/Log.h"
#include "core/SimulatorThread.h"

namespace {
constexpr int kEmptyTextBlanks = 93;

// Types are bit sets of the SDK's flags: 1 to 31 combine only the int, float, double, float-array
// and int-array bits, without the data bit (32).
bool isNumericType(int type) { return type >= 1 && type <= 31; }

// The handle of a dataref someone publishes now. A handle stays valid when
// its publisher unregisters it (an aircraft's plug-in reloaded): it is not
// good then, and reads 0. A name holding a NUL character (a JSON text may
// carry one) is no dataref's: the simulator would look up the text before
// it. Simulator thread.
XPLMDataRef findPublished(const std::string& name) {
    if (name.find('\0') != std::string::npos) return nullptr;
    const XPLMDataRef ref = XPLMFindDataRef(name.c_str());
    return ref != nullptr && XPLMIsDataRefGood(ref) != 0 ? ref : nullptr;
}

// Simulator reads are refused off the main thread; the caller's mistake is
// logged rather than turned into a call the simulator does not allow.
bool mayCallSimulator(const char* operation, const std::string& name) {
    if (gw::onSimulatorThread()) return true;
    Log(ERROR, "%s of '%s' refused off the simulator thread", operation, name.c_str());
    return false;
}
}  // namespace

ManagedDataref::ManagedDataref() {
    std::memset(textValue, ' ', kEmptyTextBlanks);
    textValue[kEmptyTextBlanks] = '\0';
}

ManagedDataref::ManagedDataref(std::string name, XPLMDataRef dataRef, int type, const float* numbers,
                               std::size_t count, const std::string& text)
    : ManagedDataref() {
    handle = dataRef;
    dataType = type;
    drefName = std::move(name);
    values.assign(numbers, numbers + count);
    if (type == xplmType_Data) {
        // Only a data-typed dataref keeps the text, cut to maxTextLength bytes; the numbers are
        // copied whatever the type.
        const std::size_t length = std::min<std::size_t>(text.size(), maxTextLength);
        std::memcpy(textValue, text.data(), length);
        textValue[length] = '\0';
    }
}

ManagedDataref::ManagedDataref(const ManagedDataref& other) {
    std::shared_lock<std::shared_mutex> source(other.lock);
    copyFrom(other);
}

ManagedDataref& ManagedDataref::operator=(const ManagedDataref& other) {
    // Without this check one thread would take the same mutex shared and then exclusively, which
    // blocks.
    if (this == &other) return *this;
    std::shared_lock<std::shared_mutex> source(other.lock);
    std::unique_lock<std::shared_mutex> target(lock);
    copyFrom(other);
    return *this;
}

void ManagedDataref::copyFrom(const ManagedDataref& other) {
    handle = other.handle;
    dataType = other.dataType;
    drefName = other.drefName;
    values = other.values;
    std::memcpy(textValue, other.textValue, sizeof textValue);
}

void ManagedDataref::init(std::string name) { init(std::move(name), false); }

void ManagedDataref::init(std::string name, bool nameOnly) {
    // An empty name changes nothing. With nameOnly the name is set without a lookup, so no
    // simulator thread is needed.
    if (name.empty()) return;
    if (nameOnly) {
        std::unique_lock<std::shared_mutex> guard(lock);
        drefName = std::move(name);
        return;
    }
    if (!mayCallSimulator("Lookup", name)) return;
    bool found = false;
    {
        std::unique_lock<std::shared_mutex> guard(lock);
        // The handle is replaced even when the lookup fails, so a handle found earlier is dropped
        // while the type and name stay as they were.
        handle = findPublished(name);
        if (handle != nullptr) {
            found = true;
            dataType = XPLMGetDataRefTypes(handle);
            drefName = name;
        }
    }
    if (!found) logDatarefNotFound(name);
}

void ManagedDataref::update() {
    std::unique_lock<std::shared_mutex> guard(lock);
    if (handle == nullptr) return;
    if (!gw::onSimulatorThread()) {
        const std::string name = drefName;
        guard.unlock();
        mayCallSimulator("Read", name);
        return;
    }
    // values is rebuilt from the read, so its size follows what the simulator gave; a data-typed
    // dataref ends with none.
    values.clear();
    std::string text;
    readDataref(handle, dataType, values, text);
    if (dataType == xplmType_Data) {
        std::memcpy(textValue, text.data(), text.size());
        textValue[text.size()] = '\0';
    }
}

// Appends to `numbers` without clearing it and returns how many it appended. It returns 0 for the
// data type and for any type outside 1 to 32.
std::size_t readDataref(XPLMDataRef dataRef, int type, std::vector<float>& numbers, std::string& text) {
    constexpr int maxElements = ManagedDataref::maxElements;
    constexpr int maxTextLength = ManagedDataref::maxTextLength;
    if (type == xplmType_Int) {
        numbers.push_back(static_cast<float>(XPLMGetDatai(dataRef)));
        return 1;
    }
    // Type 5 (int and double) counts as double-only and reads XPLMGetDatad; 6 (float and double)
    // reads XPLMGetDataf; 1 was handled above.
    if (type >= 2 && type <= 7) {
        // A dataref that offers a double but no float answers a float read with 0.
        const bool doubleOnly = (type & xplmType_Double) != 0 && (type & xplmType_Float) == 0;
        numbers.push_back(doubleOnly ? static_cast<float>(XPLMGetDatad(dataRef)) : XPLMGetDataf(dataRef));
        return 1;
    }
    // Any type with the float-array bit lands here even with a scalar bit set: 9 (int and float
    // array) is read as a float array.
    if (type >= 8 && type <= 15) {
        float buffer[maxElements];
        // The count comes from the SDK: a negative one adds nothing, and at most maxElements
        // elements are kept.
        const int n = std::clamp(XPLMGetDatavf(dataRef, buffer, 0, maxElements), 0, maxElements);
        numbers.insert(numbers.end(), buffer, buffer + n);
        return static_cast<std::size_t>(n);
    }
    if (type >= 16 && type <= 31) {
        int buffer[maxElements];
        const int n = std::clamp(XPLMGetDatavi(dataRef, buffer, 0, maxElements), 0, maxElements);
        for (int i = 0; i < n; ++i) numbers.push_back(static_cast<float>(buffer[i]));
        return static_cast<std::size_t>(n);
    }
    if (type == xplmType_Data) {
        // Published texts may come without a terminating zero: the byte count
        // of this read bounds the text.
        char raw[maxTextLength];
        const int n = std::clamp(XPLMGetDatab(dataRef, raw, 0, maxTextLength), 0, maxTextLength);
        // A read of five bytes "abc", zero, "x" keeps "abc".
        text.assign(raw, strnlen(raw, static_cast<std::size_t>(n)));
    }
    return 0;
}

double ManagedDataref::val(int index) const {
    std::shared_lock<std::shared_mutex> guard(lock);
    // -1 stands for a dataref with no numbers or a non-numeric type. An index outside the values
    // throws, for example "Element 3 of NAME is not held (1 value)".
    if (!isNumericType(dataType) || values.empty()) return -1;
    if (index < 0 || static_cast<std::size_t>(index) >= values.size())
        throw std::out_of_range("Element " + std::to_string(index) + " of " + drefName +
                                " is not held (" + std::to_string(values.size()) +
                                (values.size() == 1 ? " value)" : " values)"));
    return values[static_cast<std::size_t>(index)];
}

std::string ManagedDataref::valS() const {
    std::shared_lock<std::shared_mutex> guard(lock);
    if (dataType != xplmType_Data) return "invalid nav";
    return textValue;
}

void ManagedDataref::set(float value) {
    std::unique_lock<std::shared_mutex> guard(lock);
    // Only the first element changes; later elements stay, and the type becomes float alone.
    // Nothing here writes to the simulator.
    if (values.empty())
        values.push_back(value);
    else
        values[0] = value;
    dataType = xplmType_Float;
}

void ManagedDataref::set(std::string text) {
    std::unique_lock<std::shared_mutex> guard(lock);
    // A longer text is cut to maxTextLength bytes; the numbers stay as they were.
    const std::size_t length = std::min<std::size_t>(text.size(), maxTextLength);
    std::memcpy(textValue, text.data(), length);
    textValue[length] = '\0';
    dataType = xplmType_Data;
}

int ManagedDataref::type() const {
    std::shared_lock<std::shared_mutex> guard(lock);
    return dataType;
}

XPLMDataRef ManagedDataref::dataRef() const {
    std::shared_lock<std::shared_mutex> guard(lock);
    return handle;
}

std::string ManagedDataref::name() const {
    std::shared_lock<std::shared_mutex> guard(lock);
    return drefName;
}

bool ManagedDataref::hasName(const std::string& name) const {
    std::shared_lock<std::shared_mutex> guard(lock);
    return drefName == name;
}

std::optional<FoundDataref> findPublishedDataref(const std::string& name) {
    // An empty name gives nullopt without a log line, and a name that is not found is not logged
    // here either, unlike in init.
    if (name.empty() || !mayCallSimulator("Lookup", name)) return std::nullopt;
    const XPLMDataRef ref = findPublished(name);
    if (ref == nullptr) return std::nullopt;
    const int type = XPLMGetDataRefTypes(ref);
    if (type == xplmType_Unknown) return std::nullopt;
    return FoundDataref{ref, type};
}

void logDatarefNotFound(const std::string& name) {
    // The name comes from a profile or a condition: never a format, and a
    // NUL in it is shown as JSON writes it rather than ending the line.
    std::string shown;
    for (const char c : name) shown += c == '\0' ? std::string("\\u0000") : std::string(1, c);
    Log(ERROR, "%s:%s", kDatarefNotFound, shown.c_str());
}
