// The plug-in's 46 published datarefs in one table, in registration order:
// name, type and what feeds the value. The handler registers and resets them
// by walking it, and the fly tool names its trace columns after it.
#pragma once
#include <array>
#include <cstddef>

enum class PublishedType { Int, Float, Text };

// What feeds a value, and so which values are reset together.
enum class PublishedSource {
    Aircraft,    // the simulator's inputs and the vertical-speed smoothers, every frame
    FlightPath,  // the flight-path-angle smoothers; 0 at or below the groundspeed gate
    Runway,      // the detected runway; 0 or empty without one
    Localizer,   // the tuned localizer; 0 or empty without one
    Glideslope,  // the tuned glideslope; 0 or empty without one
};

struct PublishedDataref {
    const char* name;
    PublishedType type;
    PublishedSource source;
};

// The rows of the table by what they hold.
enum class Published : std::size_t {
    AltitudeMslFt,
    GroundspeedKn,
    TrueAirspeedKn,
    AltitudeAglFt,
    WindSpeedKn,
    TrueTrack,
    VerticalSpeedAglFpm,
    VerticalSpeedMslFpm,
    FpaAglDeg,
    FpaMslDeg,
    TerrainSlope,
    PitchGround,
    AirportIcao,
    RunwayDetected,
    RunwayHdgTrue,
    RunwayCte,
    RunwayAtd,
    RunwayName,
    RunwayHeadwindKn,
    RunwayCrosswindKn,
    // The localizer's 13 values, then the glideslope's in the same order.
    LocalizerFirst,
    GlideslopeFirst = LocalizerFirst + 13,
    Count = GlideslopeFirst + 13,
};

// The values of one approach navaid, relative to its group's first row.
enum class NavaidValue : std::size_t {
    Type,
    Lat,
    Lon,
    Elev,
    Freq,
    Range,
    BearingTrue,
    BearingMagOrAngle,  // the localizer's magnetic bearing, the glideslope's angle
    Ident,
    AirportIcao,
    Runway,
    Name,
    Distance,
};

constexpr std::size_t kPublishedCount = static_cast<std::size_t>(Published::Count);

const std::array<PublishedDataref, kPublishedCount>& publishedDatarefs();

inline const PublishedDataref& publishedDataref(Published row) {
    return publishedDatarefs()[static_cast<std::size_t>(row)];
}

// The row of a navaid's value in the group that starts at `first`.
constexpr Published navaidRow(Published first, NavaidValue value) {
    return static_cast<Published>(static_cast<std::size_t>(first) + static_cast<std::size_t>(value));
}
