// The plug-in's own version and the report hash salt, shared by every layer.
#pragma once
#include "online/semver.h"

constexpr semver::version plugin_version{1, 3, 3};

// Salt of the report integrity hash; fixed by the build (GW_REPORT_SEED) so that
// every report ever written keeps verifying with later releases.
#ifndef GW_REPORT_SEED
#error "GW_REPORT_SEED must be set by the build"
#endif
constexpr const char SEED[] = GW_REPORT_SEED;
static_assert(sizeof(SEED) == 5, "SEED must be four characters");
