// The pilot's clicks on a window's controls, where the window's last frame
// drew them (their spots recorded by label while tracking is on).
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "simhost/Host.h"
#include "ui/PreferencesWidgets.h"

namespace gwtest {

// The boxel of a control the last frame drew, `dx` along its width (a text
// field's frame is on the left, its label on the right), at mid-height.
inline std::pair<int, int> controlBoxel(const simhost::WindowView& view, const prefs::ControlSpots& spots,
                                        const std::string& label, float dx = 0.5f) {
    const auto& spot = spots.at(label);
    return {view.left + static_cast<int>(spot.first.x + (spot.second.x - spot.first.x) * dx),
            view.top - static_cast<int>((spot.first.y + spot.second.y) / 2)};
}

// Clicks a control of window `id` as the pilot does, a frame after the last
// (a dialog that sizes itself settles in its first frames); a control the
// window did not draw fails the test. Call as ASSERT_NO_FATAL_FAILURE(...).
inline void clickControl(simhost::Host& host, XPLMWindowID id, const prefs::ControlSpots& spots,
                         const std::string& label, float dx = 0.5f) {
    host.runFrames(1);
    ASSERT_TRUE(spots.count(label) > 0) << "no control \"" << label << "\" on screen";
    const auto [x, y] = controlBoxel(*host.window(id), spots, label, dx);
    host.click(x, y);
    host.runFrames(1);
}

}  // namespace gwtest
