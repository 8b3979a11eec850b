// The dataref registry shared by the SDK's data calls, accessor registration,
// shared data and the simulator's own datarefs. Internal to simhost/.
#pragma once
#include <string>
#include <vector>

#include "XPLMDataAccess.h"
#include "XPLMDefs.h"

namespace simhost::detail {

enum class DataRefKind {
    Simulator,  // the host's own storage, set by tests and scenarios
    Accessor,   // served by a plug-in's callbacks
    Shared,     // XPLMShareData: host storage plus change notifications
};

struct Subscription {
    XPLMPluginID owner = XPLM_NO_PLUGIN_ID;
    XPLMDataChanged_f notify = nullptr;
    void* refcon = nullptr;
};

struct Accessors {
    XPLMGetDatai_f readInt = nullptr;
    XPLMSetDatai_f writeInt = nullptr;
    XPLMGetDataf_f readFloat = nullptr;
    XPLMSetDataf_f writeFloat = nullptr;
    XPLMGetDatad_f readDouble = nullptr;
    XPLMSetDatad_f writeDouble = nullptr;
    XPLMGetDatavi_f readIntArray = nullptr;
    XPLMSetDatavi_f writeIntArray = nullptr;
    XPLMGetDatavf_f readFloatArray = nullptr;
    XPLMSetDatavf_f writeFloatArray = nullptr;
    XPLMGetDatab_f readData = nullptr;
    XPLMSetDatab_f writeData = nullptr;
    void* readRefcon = nullptr;
    void* writeRefcon = nullptr;
};

struct DataRefEntry {
    std::string name;
    DataRefKind kind = DataRefKind::Simulator;
    int types = 0;
    bool writable = false;
    // False once its accessors are unregistered: the handle stays valid and
    // reads as zero until the name is registered again.
    bool live = true;

    // Simulator and shared storage. One scalar serves every scalar type bit.
    double scalar = 0;
    std::vector<float> floats;
    std::vector<int> ints;
    std::vector<unsigned char> bytes;

    XPLMPluginID owner = XPLM_NO_PLUGIN_ID;  // accessors: the registering plug-in
    Accessors accessors;
    std::vector<Subscription> subscribers;  // shared data
};

DataRefEntry* findEntry(XPLMDataRef handle);       // live or not
DataRefEntry* findEntry(const std::string& name);  // live or not
// One handle per name for the whole session.
XPLMDataRef addEntry(DataRefEntry entry);
XPLMDataRef handleOf(const std::string& name);

void defineSimulatorDataRef(const std::string& name, int types, bool writable, int size);
void setSimulatorValue(const std::string& name, double value);
void setSimulatorFloats(const std::string& name, const std::vector<float>& values);
void setSimulatorInts(const std::string& name, const std::vector<int>& values);

// Tells the shared dataref's subscribers (except the writer's own) of a change.
void notifySubscribers(DataRefEntry& entry, XPLMPluginID writer);

}  // namespace simhost::detail
