// Offsets of a position from one runway direction, shared by the runway
// detection, the single-runway position and the post-flight analysis.
#pragma once
#include "navdata/Geodesy.h"
#include "navdata/NavRecords.h"

// Lateral distance from the runway's centre line, metres; negative left of it
// looking from `begin` towards `end`.
double rwy_CTE(const Position& position, const Rwy_struct& runway);

// Distance past the landing threshold (the begin point moved along the runway
// by its displaced threshold), metres; negative before it.
double rwy_ATD(const Position& position, const Rwy_struct& runway);
