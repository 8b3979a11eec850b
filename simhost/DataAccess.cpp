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

using simhost::detail::DataRefEntry;
using simhost::detail::DataRefKind;

DataRefEntry* readable(XPLMDataRef handle, int typeBit) {
    DataRefEntry* entry = simhost::detail::findEntry(handle);
    return entry && entry->live && (entry->types & typeBit) ? entry : nullptr;
}

DataRefEntry* writable(XPLMDataRef handle, int typeBit) {
    DataRefEntry* entry = readable(handle, typeBit);
    return entry && entry->writable ? entry : nullptr;
}

bool isAccessor(const DataRefEntry& entry) { return entry.kind == DataRefKind::Accessor; }

template <typename Result, typename Call>
Result callReader(const DataRefEntry& entry, Call&& call) {
    return simhost::detail::callPlugin<Result>(entry.owner, "dataref reader", Result{}, std::forward<Call>(call));
}

template <typename Call>
void callWriter(const DataRefEntry& entry, Call&& call) {
    simhost::detail::callPluginVoid(entry.owner, "dataref writer", std::forward<Call>(call));
}

void changed(DataRefEntry& entry) {
    if (entry.kind == DataRefKind::Shared)
        simhost::detail::notifySubscribers(entry, simhost::detail::currentPlugin());
}

// Copies the elements [offset, offset + max) that exist into destination.
template <typename T>
int readRange(const std::vector<T>& values, T* destination, int offset, int max) {
    if (!destination) return static_cast<int>(values.size());
    if (offset < 0 || max <= 0 || static_cast<std::size_t>(offset) >= values.size()) return 0;
    const int count = std::min(max, static_cast<int>(values.size()) - offset);
    std::copy_n(values.begin() + offset, count, destination);
    return count;
}

// Stores [offset, offset + count) into values; shared data grows to hold it,
// the simulator's own arrays keep their size.
template <typename T>
void writeRange(std::vector<T>& values, const T* source, int offset, int count, bool grow) {
    if (!source || offset < 0 || count <= 0) return;
    const std::size_t end = static_cast<std::size_t>(offset) + static_cast<std::size_t>(count);
    if (grow && end > values.size()) values.resize(end);
    if (static_cast<std::size_t>(offset) >= values.size()) return;
    const std::size_t n = std::min(end, values.size()) - static_cast<std::size_t>(offset);
    std::copy_n(source, n, values.begin() + offset);
}

}  // namespace

XPLM_API int XPLMGetDatai(XPLMDataRef inDataRef) {
    SIMHOST_SDK_ENTRY(0);
    const DataRefEntry* e = readable(inDataRef, xplmType_Int);
    if (!e) return 0;
    if (!isAccessor(*e)) return static_cast<int>(e->scalar);
    auto read = e->accessors.readInt;
    void* refcon = e->accessors.readRefcon;
    return read ? callReader<int>(*e, [&] { return read(refcon); }) : 0;
}

XPLM_API float XPLMGetDataf(XPLMDataRef inDataRef) {
    SIMHOST_SDK_ENTRY(0.0f);
    const DataRefEntry* e = readable(inDataRef, xplmType_Float);
    if (!e) return 0.0f;
    if (!isAccessor(*e)) return static_cast<float>(e->scalar);
    auto read = e->accessors.readFloat;
    void* refcon = e->accessors.readRefcon;
    return read ? callReader<float>(*e, [&] { return read(refcon); }) : 0.0f;
}

XPLM_API double XPLMGetDatad(XPLMDataRef inDataRef) {
    SIMHOST_SDK_ENTRY(0.0);
    const DataRefEntry* e = readable(inDataRef, xplmType_Double);
    if (!e) return 0.0;
    if (!isAccessor(*e)) return e->scalar;
    auto read = e->accessors.readDouble;
    void* refcon = e->accessors.readRefcon;
    return read ? callReader<double>(*e, [&] { return read(refcon); }) : 0.0;
}

XPLM_API int XPLMGetDatavi(XPLMDataRef inDataRef, int* outValues, int inOffset, int inMax) {
    SIMHOST_SDK_ENTRY(0);
    const DataRefEntry* e = readable(inDataRef, xplmType_IntArray);
    if (!e) return 0;
    if (!isAccessor(*e)) return readRange(e->ints, outValues, inOffset, inMax);
    auto read = e->accessors.readIntArray;
    void* refcon = e->accessors.readRefcon;
    return read ? callReader<int>(*e, [&] { return read(refcon, outValues, inOffset, inMax); }) : 0;
}

XPLM_API int XPLMGetDatavf(XPLMDataRef inDataRef, float* outValues, int inOffset, int inMax) {
    SIMHOST_SDK_ENTRY(0);
    const DataRefEntry* e = readable(inDataRef, xplmType_FloatArray);
    if (!e) return 0;
    if (!isAccessor(*e)) return readRange(e->floats, outValues, inOffset, inMax);
    auto read = e->accessors.readFloatArray;
    void* refcon = e->accessors.readRefcon;
    return read ? callReader<int>(*e, [&] { return read(refcon, outValues, inOffset, inMax); }) : 0;
}

XPLM_API int XPLMGetDatab(XPLMDataRef inDataRef, void* outValue, int inOffset, int inMaxBytes) {
    SIMHOST_SDK_ENTRY(0);
    const DataRefEntry* e = readable(inDataRef, xplmType_Data);
    if (!e) return 0;
    if (!isAccessor(*e))
        return readRange(e->bytes, static_cast<unsigned char*>(outValue), inOffset, inMaxBytes);
    auto read = e->accessors.readData;
    void* refcon = e->accessors.readRefcon;
    return read ? callReader<int>(*e, [&] { return read(refcon, outValue, inOffset, inMaxBytes); }) : 0;
}

XPLM_API void XPLMSetDatai(XPLMDataRef inDataRef, int inValue) {
    SIMHOST_SDK_ENTRY();
    DataRefEntry* e = writable(inDataRef, xplmType_Int);
    if (!e) return;
    if (!isAccessor(*e)) {
        e->scalar = inValue;
        return changed(*e);
    }
    if (auto write = e->accessors.writeInt) {
        void* refcon = e->accessors.writeRefcon;
        callWriter(*e, [&] { write(refcon, inValue); });
    }
}

XPLM_API void XPLMSetDataf(XPLMDataRef inDataRef, float inValue) {
    SIMHOST_SDK_ENTRY();
    DataRefEntry* e = writable(inDataRef, xplmType_Float);
    if (!e) return;
    if (!isAccessor(*e)) {
        e->scalar = inValue;
        return changed(*e);
    }
    if (auto write = e->accessors.writeFloat) {
        void* refcon = e->accessors.writeRefcon;
        callWriter(*e, [&] { write(refcon, inValue); });
    }
}

XPLM_API void XPLMSetDatad(XPLMDataRef inDataRef, double inValue) {
    SIMHOST_SDK_ENTRY();
    DataRefEntry* e = writable(inDataRef, xplmType_Double);
    if (!e) return;
    if (!isAccessor(*e)) {
        e->scalar = inValue;
        return changed(*e);
    }
    if (auto write = e->accessors.writeDouble) {
        void* refcon = e->accessors.writeRefcon;
        callWriter(*e, [&] { write(refcon, inValue); });
    }
}

XPLM_API void XPLMSetDatavi(XPLMDataRef inDataRef, int* inValues, int inoffset, int inCount) {
    SIMHOST_SDK_ENTRY();
    DataRefEntry* e = writable(inDataRef, xplmType_IntArray);
    if (!e) return;
    if (!isAccessor(*e)) {
        writeRange(e->ints, inValues, inoffset, inCount, e->kind == DataRefKind::Shared);
        return changed(*e);
    }
    if (auto write = e->accessors.writeIntArray) {
        void* refcon = e->accessors.writeRefcon;
        callWriter(*e, [&] { write(refcon, inValues, inoffset, inCount); });
    }
}

XPLM_API void XPLMSetDatavf(XPLMDataRef inDataRef, float* inValues, int inoffset, int inCount) {
    SIMHOST_SDK_ENTRY();
    DataRefEntry* e = writable(inDataRef, xplmType_FloatArray);
    if (!e) return;
    if (!isAccessor(*e)) {
        writeRange(e->floats, inValues, inoffset, inCount, e->kind == DataRefKind::Shared);
        return changed(*e);
    }
    if (auto write = e->accessors.writeFloatArray) {
        void* refcon = e->accessors.writeRefcon;
        callWriter(*e, [&] { write(refcon, inValues, inoffset, inCount); });
    }
}

XPLM_API void XPLMSetDatab(XPLMDataRef inDataRef, void* inValue, int inOffset, int inLength) {
    SIMHOST_SDK_ENTRY();
    DataRefEntry* e = writable(inDataRef, xplmType_Data);
    if (!e) return;
    if (!isAccessor(*e)) {
        writeRange(e->bytes, static_cast<const unsigned char*>(inValue), inOffset, inLength,
                   e->kind == DataRefKind::Shared);
        return changed(*e);
    }
    if (auto write = e->accessors.writeData) {
        void* refcon = e->accessors.writeRefcon;
        callWriter(*e, [&] { write(refcon, inValue, inOffset, inLength); });
    }
}
