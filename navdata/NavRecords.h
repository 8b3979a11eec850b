// Airports, runways and runway ends as the navigation database keeps them, and
// the runway detected for one sample. The JSON forms are embedded in reports:
// keys, key order and number kinds must stay as they are.
#pragma once
#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

using ordered_json = nlohmann::ordered_json;

// One end of a runway. -1 marks a value that no file or document supplied.
struct Rwy_end_struct {
    std::string name;
    double lat = -1.0;
    double lon = -1.0;
    float disp = -1.0f;
    float overrun = -1.0f;
    int markings = -1;
    int appLights = -1;
    int tdzLights = -1;
    int reil = -1;

    ordered_json to_json() const;
    bool from_json(const ordered_json& object);
};

// One landing direction of a runway: from `begin` (the landing end) to `end`.
struct Rwy_struct {
    int type = -1;
    float width = -1.0f;  // metres
    int surface = -1;
    int shoulder = -1;
    float smooth = -1.0f;
    int centerLights = -1;
    int edgeLights = -1;
    int distSigns = -1;
    float rwyHDG_t = -1.0f;  // true heading from begin to end, [0, 360)
    float total = -1.0f;     // metres between the two ends
    float useable = -1.0f;   // total less the displaced threshold of begin
    float tdz = -1.0f;       // touchdown zone length, metres
    Rwy_end_struct begin;
    Rwy_end_struct end;

    ordered_json to_json() const;
    bool from_json(const ordered_json& object);
};

struct Apt_struct {
    int type = 0;
    std::string icao;
    std::string name;
    float elevation = 0;  // feet; not part of the JSON form
    std::vector<Rwy_struct> runways;

    // withRunways false (or no runways) writes "rwys": null.
    ordered_json to_json(bool withRunways) const;
    // Appends the document's runways to the ones already held.
    bool from_json(const ordered_json& object);
};

// Where a position lies relative to one runway direction.
struct RunwayPosition {
    float distance = -1.0f;    // km to the begin point
    float bearing = -1.0f;     // true bearing to the begin point, degrees
    float centerline = -1.0f;  // metres, negative left of the centre line
    float threshold = -1.0f;   // metres past the landing threshold, negative before it
};

// The runway direction detected for one sample, with the position relative to it.
struct OnRunway {
    float distance = -1.0f;
    float bearing = -1.0f;
    float centerline = -1.0f;
    float threshold = -1.0f;
    Rwy_struct runway;
    Apt_struct airport;
    float hdgDiff = 0;  // runway heading minus true track, in [-180, 180]
    float score = 0;    // |centerline| + |hdgDiff|; the smallest wins
};
