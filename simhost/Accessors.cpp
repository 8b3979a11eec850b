// Datarefs that plug-ins publish: accessor registration (one handle per name,
// re-bound when the name is registered again) and shared data.
#include <algorithm>

#include "XPLMDataAccess.h"
#include "simhost/Context.h"
#include "simhost/DataRefs.h"

using simhost::detail::DataRefEntry;
using simhost::detail::DataRefKind;

XPLM_API XPLMDataRef XPLMRegisterDataAccessor(
    const char* inDataName, XPLMDataTypeID inDataType, int inIsWritable,
    XPLMGetDatai_f inReadInt, XPLMSetDatai_f inWriteInt,
    XPLMGetDataf_f inReadFloat, XPLMSetDataf_f inWriteFloat,
    XPLMGetDatad_f inReadDouble, XPLMSetDatad_f inWriteDouble,
    XPLMGetDatavi_f inReadIntArray, XPLMSetDatavi_f inWriteIntArray,
    XPLMGetDatavf_f inReadFloatArray, XPLMSetDatavf_f inWriteFloatArray,
    XPLMGetDatab_f inReadData, XPLMSetDatab_f inWriteData,
    void* inReadRefcon, void* inWriteRefcon) {
    SIMHOST_SDK_ENTRY(nullptr);
    // A null or empty name or a non-positive type id is refused with a null handle before anything
    // is stored.
    if (!inDataName || !*inDataName || inDataType <= 0) return nullptr;

    DataRefEntry entry;
    entry.name = inDataName;
    entry.kind = DataRefKind::Accessor;
    entry.types = inDataType;
    entry.writable = inIsWritable != 0;
    entry.owner = simhost::detail::currentPlugin();
    // All twelve callbacks and both refcons are stored in the order of the parameters.
    entry.accessors = {inReadInt,        inWriteInt,        inReadFloat,     inWriteFloat,
                       inReadDouble,     inWriteDouble,     inReadIntArray,  inWriteIntArray,
                       inReadFloatArray, inWriteFloatArray, inReadData,      inWriteData,
                       inReadRefcon,     inWriteRefcon};

    if (DataRefEntry* existing = simhost::detail::findEntry(entry.name)) {
        // A name someone still serves is refused; an unregistered one is taken
        // over under its old handle, so readers that kept it see the new owner.
        if (existing->live) return nullptr;
        *existing = std::move(entry);
        return simhost::detail::handleOf(existing->name);
    }
    // A name not seen before gets a fresh entry, and the handle comes from addEntry.
    return simhost::detail::addEntry(std::move(entry));
}

XPLM_API void XPLMUnregisterDataAccessor(XPLMDataRef inDataRef) {
    SIMHOST_SDK_ENTRY();
    DataRefEntry* entry = simhost::detail::findEntry(inDataRef);
    // Only a live accessor entry is changed; shared data or an already unregistered handle is
    // ignored, so a second unregister does nothing.
    if (!entry || entry->kind != DataRefKind::Accessor || !entry->live) return;
    entry->live = false;
    // The entry itself stays, with its name, so a later XPLMRegisterDataAccessor of the same name
    // finds it and reuses its handle.
    entry->accessors = {};
}

XPLM_API int XPLMShareData(const char* inDataName, XPLMDataTypeID inDataType,
                           XPLMDataChanged_f inNotificationFunc, void* inNotificationRefcon) {
    SIMHOST_SDK_ENTRY(0);
    if (!inDataName || !*inDataName || inDataType <= 0) return 0;
    // Every successful call adds one subscription without checking for duplicates, so sharing
    // twice with the same callback and refcon gives two subscriptions.
    const simhost::detail::Subscription subscription{simhost::detail::currentPlugin(), inNotificationFunc,
                                                     inNotificationRefcon};
    if (DataRefEntry* existing = simhost::detail::findEntry(inDataName)) {
        // Only shared data of the very same type can be shared again.
        if (existing->kind != DataRefKind::Shared || existing->types != inDataType) return 0;
        existing->subscribers.push_back(subscription);
        return 1;
    }
    DataRefEntry entry;
    entry.name = inDataName;
    entry.kind = DataRefKind::Shared;
    entry.types = inDataType;
    // Shared data is always writable, whichever plug-in shares it.
    entry.writable = true;
    entry.subscribers.push_back(subscription);
    simhost::detail::addEntry(std::move(entry));
    return 1;
}

XPLM_API int XPLMUnshareData(const char* inDataName, XPLMDataTypeID inDataType,
                             XPLMDataChanged_f inNotificationFunc, void* inNotificationRefcon) {
    SIMHOST_SDK_ENTRY(0);
    if (!inDataName) return 0;
    DataRefEntry* entry = simhost::detail::findEntry(inDataName);
    if (!entry || entry->kind != DataRefKind::Shared || entry->types != inDataType) return 0;
    auto& subscribers = entry->subscribers;
    // Matches on callback and refcon only, not on the plug-in, and removes just the first match,
    // so a doubled share needs two unshares.
    const auto it = std::find_if(subscribers.begin(), subscribers.end(), [&](const auto& s) {
        return s.notify == inNotificationFunc && s.refcon == inNotificationRefcon;
    });
    if (it == subscribers.end()) return 0;
    // The data itself stays, with its value, for whoever shares it next.
    subscribers.erase(it);
    return 1;
}
