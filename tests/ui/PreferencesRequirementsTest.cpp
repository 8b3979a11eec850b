// The requirement list and the requirement editor of the settings window,
// driven through the host's mouse and keyboard: what the pilot builds lands in
// the profile file only through "Apply + Save".
#include "PreferencesTestSupport.h"

namespace {

class Requirements : public PreferencesTest {
protected:
    // Opens the window on the aircraft tab of a profile with these groups.
    PreferencesWindow& openWithGroups(const nlohmann::json& groups) {
        // Replaces the whole requirementGroups array of the default profile, because a JSON merge
        // patch swaps arrays wholesale instead of merging them element by element.
        writeProfile({{"requirementGroups", groups}});
        PreferencesWindow& w = open();
        // The tab click runs one more frame, so the aircraft tab's controls are in `spots` before
        // the test clicks any of them.
        selectTab("Aircraft");
        return w;
    }
    // The same in a window whose drawn texts the test reads.
    Captured<PreferencesWindow>& openCapturedWithGroups(const nlohmann::json& groups) {
        writeProfile({{"requirementGroups", groups}});
        Captured<PreferencesWindow>& w = openCaptured();
        selectTab("Aircraft");
        return w;
    }
    // Builds an unnamed group that holds one requirement, which listed() shows as a single entry.
    // Every requirement built here shares the same primary condition and markers, and has type 2
    // unless a caller passes another type.
    static nlohmann::json single(const std::string& name, int type = 2) {
        return {{"requirements",
                 {{{"name", name}, {"type", type}, {"primaryCondition", "1"},
                   {"beginConditionMarker", "#CH"}, {"endConditionMarker", "#TD-3000ms"}}}}};
    }
    // Builds a named group whose members each get the same fields as single(); for example,
    // group("Config", {"Gear"}) is listed as "Config/Gear".
    static nlohmann::json group(const std::string& name, const std::vector<std::string>& members) {
        nlohmann::json g = {{"name", name}, {"requirements", nlohmann::json::array()}};
        for (const std::string& m : members) g["requirements"].push_back(single(m)["requirements"][0]);
        return g;
    }
    // The list as the copy holds it: group names, a member with "/" after its group.
    std::vector<std::string> listed() const {
        std::vector<std::string> names;
        for (const RequirementGroup& g : window->getAircraftCopy().requirementGroups) {
            if (g.getGroupName().empty()) {
                names.push_back(g.requirements.front().getName());
            } else {
                for (const Requirement& r : g.requirements) names.push_back(g.getGroupName() + "/" + r.getName());
            }
        }
        return names;
    }
    // A null selection reads as "(none)", which is also what a selected group header gives.
    std::string selectedName() {
        const Requirement* r = window->selectedRequirement();
        return r ? r->getName() : std::string("(none)");
    }
};

// Follows one requirement from Add through the editor to the file: Apply only updates the window's
// copy, and only "Apply + Save" writes the profile file and the live profile.
TEST_F(Requirements, ARequirementAddedAndEditedInTheWindowReachesTheProfileFile) {
    PreferencesWindow& w = openWithGroups(nlohmann::json::array());
    // The Edit button is drawn only while a requirement is selected.
    EXPECT_FALSE(drawn("Edit###requirement")) << "an empty list selects nothing";
    click("Add requirement");
    ASSERT_EQ(listed(), std::vector<std::string>{"Untitled requirement"});
    EXPECT_EQ(selectedName(), "Untitled requirement");
    click("Edit###requirement");
    // View 1 is the requirement editor; APPLY returns to view 0, the list.
    ASSERT_EQ(w.getActiveView(), 1);
    typeInto("##requirementName", "Gear down");
    typeInto("##requirement1", "$sim/flightmodel/position/y_agl > 10");
    click("APPLY");
    EXPECT_EQ(w.getActiveView(), 0);
    // SetUp already wrote the profile file, so this checks that the file still lacks the typed
    // name.
    EXPECT_FALSE(fs::exists(kProfileFile) && readFile(kProfileFile).find("Gear down") != std::string::npos)
        << "nothing is saved before Apply + Save";
    click(ICON_SAVE " Apply + Save");

    const nlohmann::json saved = readJson(kProfileFile);
    ASSERT_EQ(saved["requirementGroups"].size(), 1u) << saved.dump(2);
    const nlohmann::json& requirement = saved["requirementGroups"][0]["requirements"][0];
    EXPECT_EQ(requirement["name"], "Gear down");
    EXPECT_EQ(requirement["primaryCondition"], "$sim/flightmodel/position/y_agl > 10");
    EXPECT_EQ(requirement["type"], 2);
    // Saving also replaces the groups of the live AircraftConfig, not just the file.
    EXPECT_EQ(AircraftConfig::Instance()->requirementGroups.size(), 1u);
}

TEST_F(Requirements, StructuralChangesSelectTheFirstEntryAndMovesFollowTheMovedEntry) {
    const nlohmann::json groups = {single("Speed"), group("Config", {"Gear", "Flaps", "Spoilers"}), single("Sink")};
    struct Step {
        const char* what;
        std::vector<std::string> clicks;
        std::vector<std::string> list;
        std::string selected;  // "(none)" for a group header
    };
    // The steps run in order on one window, so each step's clicks act on the list and selection
    // left by the step before it.
    const Step steps[] = {
        {"the first entry is selected on opening", {}, {"Speed", "Config/Gear", "Config/Flaps", "Config/Spoilers", "Sink"}, "Speed"},
        {"moving the first entry up changes nothing", {REQUIREMENT_UP}, {"Speed", "Config/Gear", "Config/Flaps", "Config/Spoilers", "Sink"}, "Speed"},
        {"moving it down swaps it and keeps it selected", {REQUIREMENT_DOWN}, {"Config/Gear", "Config/Flaps", "Config/Spoilers", "Speed", "Sink"}, "Speed"},
        {"a member moved down stays selected", {"Flaps##member", REQUIREMENT_DOWN}, {"Config/Gear", "Config/Spoilers", "Config/Flaps", "Speed", "Sink"}, "Flaps"},
        {"the last member moved down changes nothing", {REQUIREMENT_DOWN}, {"Config/Gear", "Config/Spoilers", "Config/Flaps", "Speed", "Sink"}, "Flaps"},
        {"a member deleted: the first entry is selected", {"Delete##ngh"}, {"Config/Gear", "Config/Spoilers", "Speed", "Sink"}, "(none)"},
        {"a member removed from its group goes to the end", {"Gear##member", "Remove from group"}, {"Config/Spoilers", "Speed", "Sink", "Gear"}, "(none)"},
        {"the last member removed leaves a single entry in place", {"Spoilers##member", "Remove from group"}, {"Spoilers", "Speed", "Sink", "Gear"}, "Spoilers"},
        {"a single entry deleted", {"Sink##single", "Delete##gh"}, {"Spoilers", "Speed", "Gear"}, "Spoilers"},
    };
    openWithGroups(groups);
    for (const Step& step : steps) {
        for (const std::string& label : step.clicks) click(label);
        EXPECT_EQ(listed(), step.list) << step.what;
        EXPECT_EQ(selectedName(), step.selected) << step.what;
    }
    // Edit opens the moved requirement, not its former neighbour.
    click("Speed##single");
    click(REQUIREMENT_DOWN);
    click("Edit###requirement");
    EXPECT_EQ(window->getRequirementEdit().name, "Speed");
}

TEST_F(Requirements, AddToGroupTakesAValidNewNameOrMovesTheEntryIntoAnExistingGroup) {
    openWithGroups({group("Config", {"Gear"}), single("Speed"), single("Sink")});
    click("Speed##single");
    click("Add to group");
    ASSERT_TRUE(drawn("New Group:"));
    EXPECT_EQ(window->getDialogText(), "new group");
    // Both "requirement" and an empty name count as invalid, so the OK button is not drawn while
    // either is typed.
    for (const char* invalid : {"requirement", ""}) {
        typeInto("##newGroupName", invalid);
        EXPECT_FALSE(drawn("OK##newGroup")) << "\"" << invalid << "\" shows \"Invalid name\"";
    }
    typeInto("##newGroupName", "Energy");
    click("OK##newGroup");
    // The new group takes the place where Speed stood, between Config and Sink.
    EXPECT_EQ(listed(), (std::vector<std::string>{"Config/Gear", "Energy/Speed", "Sink"}));

    LogWatch log;
    click("Sink##single");
    click("Add to group");
    click("Config##existing");
    click("OK##newGroup");
    // Moving Sink into Config puts it after Gear, so Energy, which came before Sink, now ends the
    // list.
    EXPECT_EQ(listed(), (std::vector<std::string>{"Config/Gear", "Config/Sink", "Energy/Speed"}));
    EXPECT_EQ(log.count("[DEBUG] Added member Sink to group Config"), 1);
    // After the move, the selection goes back to the first entry.
    EXPECT_EQ(window->getSelectedIndex(), 0);

    // Renaming keeps the members and their order and only changes the group's name.
    click("Config##group");
    click("Change group name");
    typeInto("##groupName", "requirement");
    EXPECT_FALSE(drawn("OK##groupName"));
    typeInto("##groupName", "Stable");
    click("OK##groupName");
    EXPECT_EQ(listed(), (std::vector<std::string>{"Stable/Gear", "Stable/Sink", "Energy/Speed"}));
}

// Checks that Discard changes nothing, that Apply writes the custom begin condition and the reset
// secondary fields, and that an editor left open across a profile reload drops its edit.
TEST_F(Requirements, TheEditorWritesThroughTheProfilesJsonAndOnlyIntoTheRequirementItOpened) {
    nlohmann::json withSecondary = single("Speed");
    withSecondary["requirements"][0]["secondaryCondition"] = "$sim/flightmodel/position/y_agl < 500";
    withSecondary["requirements"][0]["secondaryConditionMarker"] = "#TD_FIRST";
    withSecondary["templateTitle"] = "stable";
    PreferencesWindow& w = openWithGroups({withSecondary, single("Sink")});

    // Discard leaves the requirement as it was.
    click("Edit###requirement");
    typeInto("##requirementName", "Changed");
    click("Discard");
    EXPECT_EQ(listed(), (std::vector<std::string>{"Speed", "Sink"}));

    // A custom begin condition through its dialog, the secondary condition switched off.
    click("Edit###requirement");
    // The secondary condition set in the profile JSON turns the editor's secondary switch on.
    EXPECT_TRUE(w.getRequirementEdit().useSecondaryCondition);
    click("##currentBeginCombo1");
    click("custom");
    // Choosing "custom" clears the marker until the dialog supplies a condition.
    EXPECT_EQ(w.getRequirementEdit().beginConditionMarker, "");
    click("EDIT##PrimaryBeginConditionMarker");
    typeInto("##beginConditionCustomTextBox", "$sim/flightmodel/position/y_agl < 1000");
    click("OK##custombegin");
    EXPECT_EQ(w.getRequirementEdit().beginConditionMarker, "$sim/flightmodel/position/y_agl < 1000");
    click("Secondary Condition");
    click("APPLY");
    const Requirement& applied = w.getAircraftCopy().requirementGroups[0].requirements[0];
    EXPECT_EQ(applied.beginConditionMarker.getCondition(), "$sim/flightmodel/position/y_agl < 1000");
    // With the secondary condition switched off, Apply stores "1" and the default end marker, and
    // it clears the template title as well.
    EXPECT_EQ(applied.secondaryCondition.getCondition(), "1");
    EXPECT_EQ(applied.secondaryConditionMarker.getCondition(), "#TD-3000ms");
    EXPECT_EQ(applied.templateTitle, "");

    // An editor left open while the aircraft's profile is reloaded writes nothing.
    click("Edit###requirement");
    typeInto("##requirementName", "Late edit");
    // Reloads the window's copy from the live profile while the editor is still open, so the
    // editor no longer matches the list it came from.
    w.updateACContent();
    host.runFrames(1);
    LogWatch log;
    click("APPLY");
    EXPECT_EQ(listed(), (std::vector<std::string>{"Speed", "Sink"}));
    EXPECT_EQ(log.count("Requirement edit of Late edit dropped"), 1);
}

// The editor survives the window being hidden and shown again. Apply succeeds if the aircraft is
// the same; if the live profile was replaced in between, the edit is dropped, logged and reported
// in the window, without any save error.
TEST_F(Requirements, AnEditLeftOpenAcrossClosingTheWindowIsAppliedWhileItsListIsUnchangedElseTheWindowSaysSo) {
    const char* const kDropped = "The requirement edit was not applied: the aircraft profile changed meanwhile.";
    Captured<PreferencesWindow>& w = openCapturedWithGroups({single("Speed"), single("Sink")});
    click("Edit###requirement");
    typeInto("##requirementName", "Speed kept");
    w.show(false);
    host.runFrames(1);
    w.show(true);
    host.runFrames(2);
    ASSERT_EQ(w.getActiveView(), 1) << "the editor comes back with the pilot's typing";
    EXPECT_EQ(w.getRequirementEdit().name, "Speed kept");
    click("APPLY");
    EXPECT_EQ(listed(), (std::vector<std::string>{"Speed kept", "Sink"})) << "same aircraft, same list: applied";
    EXPECT_FALSE(w.drew(kDropped));

    click("Edit###requirement");
    typeInto("##requirementName", "Late");
    w.show(false);
    *AircraftConfig::Instance() = AircraftConfig("A320", "Abcdefgh", false);  // another aircraft meanwhile
    w.show(true);
    host.runFrames(2);
    LogWatch log;
    click("APPLY");
    host.runFrames(1);
    EXPECT_EQ(w.getAircraftCopy().getICAO(), "A320");
    for (const RequirementGroup& group : w.getAircraftCopy().requirementGroups)
        for (const Requirement& requirement : group.requirements) EXPECT_NE(requirement.getName(), "Late");
    EXPECT_EQ(log.count("[DEBUG] Requirement edit of Late dropped: the aircraft profile changed meanwhile"), 1);
    // The pilot sees the reason for the dropped edit as drawn text, not only in the log.
    EXPECT_TRUE(w.drew(kDropped)) << w.drawn;
    EXPECT_FALSE(w.drew("could not be saved"));
}

TEST_F(Requirements, TheEditorsNameLineIsHelpThenLabelThenField) {
    openWithGroups({single("Speed")});
    click("Edit###requirement");
    host.runFrames(1);
    const auto help = spots.at("Name: Can be anything you want");
    const auto field = spots.at("##requirementName");
    // The help text and the name field are on the same line, allowing a 4 px difference between
    // their tops.
    EXPECT_NEAR(help.first.y, field.first.y, 4) << "one line";
    // There must be more than 60 px between the end of the help text and the start of the field,
    // enough room for the "Requirement " label.
    EXPECT_LT(help.second.x + 60, field.first.x) << "the help, then \"Requirement \", then the field";
}

TEST_F(Requirements, AnUnknownTypeIsShownInRedAndLoggedOnce) {
    LogWatch log;
    openWithGroups(nlohmann::json::array({single("Odd", 7)}));
    // Twenty frames draw the unknown type many times over, but each of the two errors must be
    // logged only once.
    host.runFrames(20);
    EXPECT_EQ(log.count("[ERROR] Requirement type 7 does not exist. (color)"), 1);
    EXPECT_EQ(log.count("[ERROR] Requirement type 7 does not exist. (names)"), 1);
}

}  // namespace
