// The plug-in's own version, shared by every part.
#pragma once
#include "online/semver.h"

constexpr semver::version plugin_version{1, 3, 3};
