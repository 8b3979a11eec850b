// Runway and approach detection as functions of values: which runway
// direction an aircraft is on or lined up with, where it lies relative to one
// runway, and which localizers and glideslopes NAV1 is tuned to. The
// navigation database feeds them from dataref samples.
#pragma once
#include <optional>
#include <vector>

#include "navdata/Geodesy.h"
#include "navdata/NavRecords.h"
#include "navdata/XPNavAid.h"

// Lateral distance from the runway's centre line, metres; negative left of it
// looking from `begin` towards `end`.
double rwy_CTE(const Position& position, const Rwy_struct& runway);

// Distance past the landing threshold (the begin point moved along the runway
// by its displaced threshold), metres; negative before it.
double rwy_ATD(const Position& position, const Rwy_struct& runway);

// The runway direction among the airports' runways that an aircraft at
// `position` on `trueTrack` (degrees) is on or lined up with: within 30
// degrees of its heading, its begin point under 10 km away, within its width
// of the centre line, from 200 m before the threshold to 200 m past the far
// end. The smallest |centerline| + |hdgDiff| wins, the first on a tie; empty
// when none fits. A value that is not a number passes a test.
std::optional<OnRunway> findRunway(const Position& position, double trueTrack,
                                   const std::vector<Apt_struct>& airports);

// Where `position` lies relative to one runway direction; no limits apply.
RunwayPosition positionOnRunway(const Position& position, const Rwy_struct& runway);

// The localizers and glideslopes among the navaids whose frequency equals
// NAV1's, in list order. When more than one of a kind matched, those pointing
// more than 85 degrees away from the aircraft's true heading are dropped.
std::vector<XPNavAid> tunedNavaids(double nav1Frequency, double trueHeading,
                                   const std::vector<XPNavAid>& navaids);
