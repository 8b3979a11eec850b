// What the tests of downloaded profiles' take-overs share: a frame share of
// one step, and a download handed to a profile as the request queue hands it
// over, without the network.
#pragma once
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "RequestQueueAccess.h"
#include "online/ServerAnswer.h"
#include "rules/AircraftConfig.h"
#include "rules/ProfileTakeOver.h"

namespace gwtest {

// Every take-over and release at work together do one step a frame while one lives.
class OneStepAFrame {
public:
    OneStepAFrame() : before(ProfileTakeOver::frameBudget()) {
        ProfileTakeOver::frameBudget() = ProfileTakeOver::Clock::duration::zero();
    }
    ~OneStepAFrame() { ProfileTakeOver::frameBudget() = before; }

private:
    ProfileTakeOver::Clock::duration before;
};

inline nlohmann::ordered_json requirement(const std::string& name, const std::string& condition) {
    return {{"name", name}, {"type", 2}, {"primaryCondition", condition}};
}

// A profile of B738 by Zibo with one group of these requirements.
inline nlohmann::ordered_json profileWith(const std::vector<nlohmann::ordered_json>& requirements,
                                          const std::string& group = "Checks") {
    return {{"acf", {{"icao", "B738"}, {"author", "Zibo"}}},
            {"requirementGroups", {{{"name", group}, {"requirements", requirements}}}}};
}

// `count` requirements whose conditions hold while `dataref` is above 1.
inline std::vector<nlohmann::ordered_json> holdingRequirements(const std::string& dataref, int count) {
    std::vector<nlohmann::ordered_json> list;
    for (int i = 0; i < count; ++i)
        list.push_back(requirement("Holds " + std::to_string(i), "$" + dataref + " > 1"));
    return list;
}

// Hands `document` to `profile` as the request queue delivers a download its
// worker has read (the completion, on the simulator thread), between two
// frames; a take-over too large for the frame goes on in the frames that
// follow. `official`: the download the main object asks for its official copy.
inline void deliver(AircraftConfig& profile, const nlohmann::ordered_json& document, bool official = false) {
    ASSERT_TRUE(profile.download(false, official));  // binds the completion
    RequestQueueAccess::clear();
    const ServerAnswer answer = ServerAnswer::read(document.dump(), answerlimits::aircraftProfile);
    ASSERT_NE(answer.document(), nullptr) << answer.unreadable;
    AircraftConfig read(profile.getICAO(), profile.getAuthor(), false);
    bool everyPartRead = false;
    ASSERT_TRUE(read.readPrepared(*answer.document(), everyPartRead, [] { return false; }) && everyPartRead);
    AircraftConfig copy = read;
    std::optional<PreparedDownload> prepared = PreparedDownload{std::move(read), std::move(copy), ""};
    ASSERT_TRUE(profile.downloadCallback(answer, prepared));
}

}  // namespace gwtest
