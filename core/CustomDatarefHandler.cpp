#include "core/CustomDatarefHandler.h"

#include "XPLMProcessing.h"

namespace {
const char* const kSnapshotNames[] = {
    "kelvo/glideward/position/altitude_msl_ft",   "kelvo/glideward/position/altitude_agl_ft",
    "kelvo/glideward/wx/wind_speed_kn",           "kelvo/glideward/postion/pitch_ground",
    "kelvo/glideward/position/groundspeed_kn",    "kelvo/glideward/position/vertical_speed_agl_fpm",
    "kelvo/glideward/position/vertical_speed_msl_fpm", "kelvo/glideward/position/true_track",
};

float readZero(void*) { return 0.0f; }
}  // namespace

CustomDatarefHandler::CustomDatarefHandler() {
    for (const char* name : kSnapshotNames)
        published.push_back(XPLMRegisterDataAccessor(
            name, xplmType_Float, 0, nullptr, nullptr, readZero, nullptr, nullptr, nullptr,
            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, this, nullptr));
    XPLMRegisterFlightLoopCallback(&CustomDatarefHandler::flightLoopCallback, 0.1f, this);
}

CustomDatarefHandler::~CustomDatarefHandler() {
    XPLMUnregisterFlightLoopCallback(&CustomDatarefHandler::flightLoopCallback, this);
    for (auto it = published.rbegin(); it != published.rend(); ++it)
        if (*it != nullptr) XPLMUnregisterDataAccessor(*it);
}

float CustomDatarefHandler::flightLoopCallback(float, float, int, void*) { return -1.0f; }
