// Recording on the simulator thread: appending samples within the window and
// ending the recording.
#include "analysis/Tape.h"

#include <exception>
#include <mutex>
#include <string>

#include "analysis/Recorder.h"
#include "core/GeneralConfig.h"
#include "core/Log.h"
#include "core/RepeatableLine.h"
#include "core/Version.h"
#include "online/OnlineInfo.h"
#include "online/VAInfo.h"
#include "rules/AircraftConfig.h"

namespace {
// The recorder adds a sample every frame.
gw::RepeatableLine lockedLines{10, gw::RepeatableLine::kMinute, ERROR, "LOCKED"};
const std::string kRunningTime = "sim/time/total_running_time_sec";

double runningTime(AllDref& sample) {
    if (const auto held = sample.heldNumber(kRunningTime)) return *held;
    return sample.getAdditional(kRunningTime, false).val();
}
}  // namespace

void Tape::add(AllDref sample) {
    if (locked) {
        if (lockedLines.allow()) Log(ERROR, "LOCKED!");
        return;
    }
    try {
        recording.push_back(std::move(sample));
        while (runningTime(recording.back()) - runningTime(recording.front()) > kWindowSeconds)
            recording.pop_front();
        // The simulator restarted: what was recorded belongs to another flight.
        if (runningTime(recording.front()) > runningTime(recording.back())) {
            recording.clear();
            Log(DEBUG, "Clear tape");
        }
    } catch (const std::exception& e) {
        Log(ERROR, "Exception in Tape.add.class: %s", e.what());
    } catch (...) {
        Log(ERROR, "Unkonwn error Tape.add.class");
    }
}

void Tape::finish() {
    if (locked) {
        Log(ERROR, "This tape has already been locked!");
        return;
    }
    locked = true;
    {
        // The approach monitor's worker writes the live profile's condition
        // state under this lock.
        std::lock_guard<std::mutex> guard(profileMutex());
        report.analysis.aircraft = *AircraftConfig::Instance();
    }
    report.version = plugin_version;
    report.analysis.official = OnlineInfo::Instance()->isDownloadedProfile(report.analysis.aircraft);
    report.analysis.va = VAInfo::Instance()->isDownloadedProfile(report.analysis.aircraft);
    report.virtual_airline = VAInfo::Instance()->github_user();
    const GeneralConfig* settings = GeneralConfig::Instance();
    handOver.reportAutoSave = settings->reportAutoSave;
    handOver.anonymousUsageData = settings->anonymousUsageData;
    Recorder::Instance()->startAnalysis(shared_from_this());
}
