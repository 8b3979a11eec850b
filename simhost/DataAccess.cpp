// The SDK's typed reads and writes. A read through a type the dataref does not
// offer, a NULL or unknown handle, or an unregistered accessor gives zero; a
// NULL destination asks for the element count (byte count for data); offsets
// and counts outside the value copy only what lies inside it.
#include <algorithm>
#include <cstring>

#include "XPLMDataAccess.h"
#include "simhost/Context.h"
#include "simhost/DataRefs.h"

namespace {

using simhost::detail::Accessors;
using simhost::detail::DataRefEntry;
using simhost::detail::DataRefKind;

// Every SDK read and write goes through getData or setData, passing the type bit it serves and a
// pointer to the matching Accessors member. readable and writable first demand a live entry that
// offers that type, plus the writable flag for writes. Entries the host holds itself, simulator
// and shared, are read or stored through a lambda on the entry's scalar or vectors. Accessor
// entries call the owning plug-in's callback inside callPlugin, so a throw becomes a recorded
// fault and a zero result. Only stored writes to shared data notify subscribers.
DataRefEntry* readable(XPLMDataRef handle, int typeBit) {
    DataRefEntry* entry = simhost::detail::findEntry(handle);
    return entry && entry->live && (entry->types & typeBit) ? entry : nullptr;
}

// A writable entry still refuses a write through a type it does not offer, because the readable
// check comes first.
DataRefEntry* writable(XPLMDataRef handle, int typeBit) {
    DataRefEntry* entry = readable(handle, typeBit);
    return entry && entry->writable ? entry : nullptr;
}

bool isAccessor(const DataRefEntry& entry) { return entry.kind == DataRefKind::Accessor; }

template <typename Result, typename Call>
Result callReader(const DataRefEntry& entry, Call&& call) {
    // Result{} is the fallback, so a throwing reader yields 0, 0.0f or a count of 0.
    return simhost::detail::callPlugin<Result>(entry.owner, "dataref reader", Result{}, std::forward<Call>(call));
}

template <typename Call>
void callWriter(const DataRefEntry& entry, Call&& call) {
    simhost::detail::callPluginVoid(entry.owner, "dataref writer", std::forward<Call>(call));
}

void changed(DataRefEntry& entry) {
    // Other kinds notify nobody. The current plug-in is passed as the writer so that it does not
    // hear of its own write.
    if (entry.kind == DataRefKind::Shared)
        simhost::detail::notifySubscribers(entry, simhost::detail::currentPlugin());
}

// Copies the elements [offset, offset + max) that exist into destination.
template <typename T>
int readRange(const std::vector<T>& values, T* destination, int offset, int max) {
    // A null destination returns the whole size, whatever the offset and max.
    if (!destination) return static_cast<int>(values.size());
    if (offset < 0 || max <= 0 || static_cast<std::size_t>(offset) >= values.size()) return 0;
    // Size 10, offset 8 and max 5 give a count of 2: elements 8 and 9.
    const int count = std::min(max, static_cast<int>(values.size()) - offset);
    std::copy_n(values.begin() + offset, count, destination);
    return count;
}

// Stores [offset, offset + count) into values; shared data grows to hold it,
// the simulator's own arrays keep their size.
template <typename T>
void writeRange(std::vector<T>& values, const T* source, int offset, int count, bool grow) {
    if (!source || offset < 0 || count <= 0) return;
    // Computed in size_t so that offset plus count cannot overflow int.
    const std::size_t end = static_cast<std::size_t>(offset) + static_cast<std::size_t>(count);
    // New elements are zero-filled: a shared array of 2 written at offset 4 with count 2 grows to
    // 6, and elements 2 and 3 become 0.
    if (grow && end > values.size()) values.resize(end);
    // Without growth, a write that starts past the end stores nothing.
    if (static_cast<std::size_t>(offset) >= values.size()) return;
    // Size 5, offset 3 and count 4 give n = 2, so only elements 3 and 4 change.
    const std::size_t n = std::min(end, values.size()) - static_cast<std::size_t>(offset);
    std::copy_n(source, n, values.begin() + offset);
}

// Reads a value: the host's own copy through `stored`, or the owner's read
// accessor with `arguments`; zero when there is neither.
template <typename Result, typename Reader, typename Stored, typename... Arguments>
Result getData(XPLMDataRef handle, int typeBit, Reader Accessors::*reader, Stored&& stored,
               Arguments... arguments) {
    const DataRefEntry* e = readable(handle, typeBit);
    if (!e) return Result{};
    if (!isAccessor(*e)) return stored(*e);
    // The member pointer picks this type's callback from the entry's accessors, and that callback
    // may be null.
    const Reader read = e->accessors.*reader;
    void* refcon = e->accessors.readRefcon;
    // The same arguments go to the plug-in, so for arrays a null destination reaches its reader,
    // which then answers the count itself.
    return read ? callReader<Result>(*e, [&] { return read(refcon, arguments...); }) : Result{};
}

// Writes a value: into the host's own copy through `store` (then the
// subscribers of shared data hear of it), or through the owner's write
// accessor with `arguments`.
template <typename Writer, typename Store, typename... Arguments>
void setData(XPLMDataRef handle, int typeBit, Writer Accessors::*writer, Store&& store, Arguments... arguments) {
    DataRefEntry* e = writable(handle, typeBit);
    if (!e) return;
    if (!isAccessor(*e)) {
        store(*e);
        // Notification happens only after the store, so subscribers read the new value.
        return changed(*e);
    }
    // With no writer registered, the write is dropped silently.
    if (const Writer write = e->accessors.*writer) {
        void* refcon = e->accessors.writeRefcon;
        callWriter(*e, [&] { write(refcon, arguments...); });
    }
}

bool grows(const DataRefEntry& entry) { return entry.kind == DataRefKind::Shared; }

}  // namespace

XPLM_API int XPLMGetDatai(XPLMDataRef inDataRef) {
    SIMHOST_SDK_ENTRY(0);
    return getData<int>(inDataRef, xplmType_Int, &Accessors::readInt,
                        [](const DataRefEntry& e) { return static_cast<int>(e.scalar); });
}

XPLM_API float XPLMGetDataf(XPLMDataRef inDataRef) {
    SIMHOST_SDK_ENTRY(0.0f);
    return getData<float>(inDataRef, xplmType_Float, &Accessors::readFloat,
                          [](const DataRefEntry& e) { return static_cast<float>(e.scalar); });
}

XPLM_API double XPLMGetDatad(XPLMDataRef inDataRef) {
    SIMHOST_SDK_ENTRY(0.0);
    return getData<double>(inDataRef, xplmType_Double, &Accessors::readDouble,
                           [](const DataRefEntry& e) { return e.scalar; });
}

XPLM_API int XPLMGetDatavi(XPLMDataRef inDataRef, int* outValues, int inOffset, int inMax) {
    SIMHOST_SDK_ENTRY(0);
    return getData<int>(
        inDataRef, xplmType_IntArray, &Accessors::readIntArray,
        [&](const DataRefEntry& e) { return readRange(e.ints, outValues, inOffset, inMax); }, outValues,
        inOffset, inMax);
}

XPLM_API int XPLMGetDatavf(XPLMDataRef inDataRef, float* outValues, int inOffset, int inMax) {
    SIMHOST_SDK_ENTRY(0);
    return getData<int>(
        inDataRef, xplmType_FloatArray, &Accessors::readFloatArray,
        [&](const DataRefEntry& e) { return readRange(e.floats, outValues, inOffset, inMax); }, outValues,
        inOffset, inMax);
}

XPLM_API int XPLMGetDatab(XPLMDataRef inDataRef, void* outValue, int inOffset, int inMaxBytes) {
    SIMHOST_SDK_ENTRY(0);
    return getData<int>(
        inDataRef, xplmType_Data, &Accessors::readData,
        [&](const DataRefEntry& e) {
            return readRange(e.bytes, static_cast<unsigned char*>(outValue), inOffset, inMaxBytes);
        },
        outValue, inOffset, inMaxBytes);
}

XPLM_API void XPLMSetDatai(XPLMDataRef inDataRef, int inValue) {
    SIMHOST_SDK_ENTRY();
    // One stored scalar serves every scalar type, so after this write a float or double read sees
    // the same number.
    setData(inDataRef, xplmType_Int, &Accessors::writeInt, [&](DataRefEntry& e) { e.scalar = inValue; },
            inValue);
}

XPLM_API void XPLMSetDataf(XPLMDataRef inDataRef, float inValue) {
    SIMHOST_SDK_ENTRY();
    setData(inDataRef, xplmType_Float, &Accessors::writeFloat, [&](DataRefEntry& e) { e.scalar = inValue; },
            inValue);
}

XPLM_API void XPLMSetDatad(XPLMDataRef inDataRef, double inValue) {
    SIMHOST_SDK_ENTRY();
    setData(inDataRef, xplmType_Double, &Accessors::writeDouble, [&](DataRefEntry& e) { e.scalar = inValue; },
            inValue);
}

XPLM_API void XPLMSetDatavi(XPLMDataRef inDataRef, int* inValues, int inoffset, int inCount) {
    SIMHOST_SDK_ENTRY();
    setData(
        inDataRef, xplmType_IntArray, &Accessors::writeIntArray,
        [&](DataRefEntry& e) { writeRange(e.ints, inValues, inoffset, inCount, grows(e)); }, inValues,
        inoffset, inCount);
}

XPLM_API void XPLMSetDatavf(XPLMDataRef inDataRef, float* inValues, int inoffset, int inCount) {
    SIMHOST_SDK_ENTRY();
    setData(
        inDataRef, xplmType_FloatArray, &Accessors::writeFloatArray,
        [&](DataRefEntry& e) { writeRange(e.floats, inValues, inoffset, inCount, grows(e)); }, inValues,
        inoffset, inCount);
}

XPLM_API void XPLMSetDatab(XPLMDataRef inDataRef, void* inValue, int inOffset, int inLength) {
    SIMHOST_SDK_ENTRY();
    setData(
        inDataRef, xplmType_Data, &Accessors::writeData,
        [&](DataRefEntry& e) {
            writeRange(e.bytes, static_cast<const unsigned char*>(inValue), inOffset, inLength, grows(e));
        },
        inValue, inOffset, inLength);
}
