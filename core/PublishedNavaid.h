// The 13 published values of one approach navaid, the localizer's or the
// glideslope's, registered in this order under their prefix.
#pragma once
#include <string>

#include "core/OwnedDataRef.h"

struct XPNavAid;

class PublishedNavaid {
public:
    // The localizer publishes its magnetic bearing as its eighth value, the
    // glideslope its glide angle; everything else is the same for both.
    enum class Kind { Localizer, Glideslope };

    // Publishes the 13 datarefs; a refused registration throws
    // DataRefNotPublishedException, withdrawing the ones made before.
    explicit PublishedNavaid(Kind kind);

    // The navaid's values, and its distance from the aircraft.
    void publish(const XPNavAid& navaid, float distanceNm);
    // Every value 0 or empty.
    void reset();

private:
    Kind kind;
    OwnedDataRef<int> type;
    OwnedDataRef<float> lat;
    OwnedDataRef<float> lon;
    OwnedDataRef<int> elev;
    OwnedDataRef<int> freq;
    OwnedDataRef<int> range;
    OwnedDataRef<float> bearingTrue;
    OwnedDataRef<float> bearingMagOrAngle;
    OwnedDataRef<std::string> ident;
    OwnedDataRef<std::string> airportIcao;
    OwnedDataRef<std::string> runway;
    OwnedDataRef<std::string> name;
    OwnedDataRef<float> distance;
};
