/*
 * Implements the aircraft profile's file naming, a check-height list that always keeps at least
 * one entry, the stepwise freeing and copying of rules, profile equality and the lock for the
 * process-wide profile. releaseRules and assignInSteps ask stopRequested before every record, so a
 * worker can end them between records. A copy that assignInSteps leaves unfinished is freed with
 * releaseRules.
 */
#include "rules/AircraftConfig.h"

#include <cstddef>
#include <utility>
#include <vector>

#include "core/Log.h"

namespace {
// The fallback entry: the default list starts with it, and erase re-adds it when the list would
// otherwise be empty.
CheckHeight builtInCheckHeight() { return CheckHeight("Default", 1000, "1", "Default"); }

// The aircraft's names come from its own files: they must not steer the path
// out of the profile folder or hide the file. Every other byte stays, so the
// names of existing profiles and repository files are unchanged.
std::string profileFileName(const std::string& icao, const std::string& author) {
    // Example: ICAO "B738" and author "Laminar Research" give "B738_by_Lamin.gwcfg". An author
    // shorter than five characters is kept whole.
    std::string name = icao + "_by_" + author.substr(0, 5) + ".gwcfg";
    for (char& c : name) {
        const unsigned char byte = static_cast<unsigned char>(c);
        // Path separators and control bytes become '_', so "A/B" turns into "A_B". Bytes of 0x80
        // and above stay, so UTF-8 names are unchanged.
        if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7f) c = '_';
    }
    // A leading dot would hide the file, so ICAO ".x" gives "_.x_by_…". The name always contains
    // "_by_", so front() has a character to read.
    if (name.front() == '.') name.insert(0, 1, '_');
    return name;
}
}  // namespace

AircraftConfig::CheckHeightsVector::CheckHeightsVector()
    : MinVector<CheckHeight>(std::vector<CheckHeight>{builtInCheckHeight()}) {}

AircraftConfig::CheckHeightsVector::CheckHeightsVector(std::vector<CheckHeight> heights)
    : MinVector<CheckHeight>(std::move(heights)) {}

void AircraftConfig::CheckHeightsVector::erase(int index) {
    // Negative or past-the-end indexes do nothing.
    if (index < 0 || static_cast<std::size_t>(index) >= size()) return;
    std::vector<CheckHeight>::erase(begin() + index);
    // Removing the last entry puts the built-in one back.
    if (std::vector<CheckHeight>::empty()) push_back(builtInCheckHeight());
}

// Returns the index of the first flagged entry, or -1 when none is flagged.
int AircraftConfig::CheckHeightsVector::get_manual_preselect() const {
    for (std::size_t i = 0; i < size(); ++i)
        if ((*this)[i].manualPreselect) return static_cast<int>(i);
    return -1;
}

void AircraftConfig::CheckHeightsVector::set_manual_preselect(int index) {
    // Every flag is cleared first. A negative index leaves none preselected, and so does an index
    // past the end, which is also logged.
    for (auto& height : *this) height.manualPreselect = false;
    if (index < 0) return;
    if (static_cast<std::size_t>(index) < size()) {
        (*this)[index].manualPreselect = true;
        return;
    }
    Log(ERROR, "Could not preselect check height. Index (%d) out of bounds", index);
}

AircraftConfig::AircraftConfig(const std::string& icao, const std::string& author, bool) {
    fileName = profileFileName(icao, author);
    this->author = author;
    this->icao = icao;
    path = "./Output/preferences/Glideward/aircraftConfigs/" + fileName;
}

AircraftConfig* AircraftConfig::Instance() {
    static AircraftConfig instance;
    return &instance;
}

// Pops from the back so the remaining elements never move. When stopped, everything left is still
// whole. Order: requirement groups, then check heights, then replacements.
bool AircraftConfig::releaseRules(const std::function<bool()>& stopRequested) {
    // From the back, so that nothing moves.
    while (!requirementGroups.empty()) {
        auto& requirements = requirementGroups.back().requirements;
        while (!requirements.empty()) {
            if (stopRequested()) return false;
            requirements.pop_back();
        }
        requirementGroups.pop_back();
    }
    while (!checkHeights.empty()) {
        if (stopRequested()) return false;
        checkHeights.pop_back();
    }
    while (!replaceDref.empty()) {
        if (stopRequested()) return false;
        replaceDref.pop_back();
    }
    return true;
}

bool AircraftConfig::assignInSteps(AircraftConfig& from, const std::function<bool()>& stopRequested) {
    // `from` lends its lists while the rest is copied whole, and takes them
    // back before they are copied a record at a time.
    auto replacements = std::move(from.replaceDref);
    CheckHeightsVector heights = std::move(from.checkHeights);
    std::vector<MinVector<Requirement>> requirements;
    // Returns only the requirement lists moved so far. That way, a throw part-way through the loop
    // below gives back exactly those lists.
    const auto giveBack = [&]() noexcept {
        from.replaceDref = std::move(replacements);
        from.checkHeights = std::move(heights);
        for (std::size_t i = 0; i < requirements.size(); ++i)
            from.requirementGroups[i].requirements = std::move(requirements[i]);
    };
    try {
        requirements.reserve(from.requirementGroups.size());
        for (RequirementGroup& group : from.requirementGroups) requirements.push_back(std::move(group.requirements));
        *this = from;
    } catch (...) {
        giveBack();
        throw;
    }
    giveBack();
    for (const auto& replacement : from.replaceDref) {
        if (stopRequested()) return false;
        replaceDref.push_back(replacement);
    }
    for (const CheckHeight& height : from.checkHeights) {
        if (stopRequested()) return false;
        checkHeights.push_back(height);
    }
    for (std::size_t i = 0; i < from.requirementGroups.size(); ++i) {
        for (const Requirement& requirement : from.requirementGroups[i].requirements) {
            if (stopRequested()) return false;
            requirementGroups[i].requirements.push_back(requirement);
        }
    }
    return true;
}

// Check heights match on name, primary condition, height and description only. Path, ICAO, author
// and replaceDref are not compared.
bool operator==(const AircraftConfig& a, const AircraftConfig& b) {
    if (a.enabled != b.enabled || a.taxiSpeed != b.taxiSpeed || a.autoUpdate != b.autoUpdate)
        return false;
    if (a.requirementGroups != b.requirementGroups) return false;
    if (a.checkHeights.size() != b.checkHeights.size()) return false;
    for (std::size_t i = 0; i < a.checkHeights.size(); ++i) {
        const CheckHeight& x = a.checkHeights[i];
        const CheckHeight& y = b.checkHeights[i];
        if (x.getName() != y.getName() ||
            x.primaryCondition.getCondition() != y.primaryCondition.getCondition() ||
            x.getHeight() != y.getHeight() || x.description != y.description)
            return false;
    }
    return true;
}

std::mutex& profileMutex() {
    // Created on the first call and shared by every caller.
    static std::mutex mutex;
    return mutex;
}
