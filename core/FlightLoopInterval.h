// The flight-loop interval that asks the simulator for a call on every frame
// (a negative interval counts frames, a positive one seconds).
#pragma once

namespace gw {

constexpr float kEveryFrame = -1.0f;

}  // namespace gw
