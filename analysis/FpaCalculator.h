// Smoothers behind the published vertical speeds and flight-path angles: each
// keeps a short window of recent samples, takes the raw value between its
// oldest and newest sample and blends it into its previous output (2:1).
// Samples are expected in rising time order; simulator thread only.
#pragma once
#include <vector>

struct FPM_struct {
    float time;      // seconds of simulator running time
    float altitude;  // any length unit; the output is that unit per minute
};

struct FPA_struct {
    float time;        // seconds
    double latitude;   // degrees
    double longitude;  // degrees
    float altitude;    // metres
};

class FpmCalculator {
public:
    // Adds the sample and returns the smoothed vertical speed per minute.
    float update(FPM_struct sample);

private:
    float fpm = 0;
    std::vector<FPM_struct> window;
};

class FpaCalculator {
public:
    // Adds the sample and returns the smoothed flight-path angle in degrees,
    // positive when climbing.
    float update(FPA_struct sample);

private:
    float angle = 0;
    std::vector<FPA_struct> window;
};
