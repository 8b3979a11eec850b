#include "ComponentState.h"

#include <mutex>

#include "RequestQueueAccess.h"
#include "analysis/Recorder.h"
#include "core/GeneralConfig.h"
#include "core/RepeatableLine.h"
#include "online/OnlineInfo.h"
#include "online/VAInfo.h"
#include "rules/AircraftConfig.h"
#include "rules/ProfileRelease.h"

namespace gwtest {

void resetComponents() {
    Recorder* recorder = Recorder::Instance();
    recorder->joinAnalyses();
    recorder->tapes.clear();
    // The names a new process's live snapshot has: the built-in ones, none
    // asked for or looked up in vain.
    recorder->liveSnapshot = AllDref(AllDref::Role::Live);
    recorder->clearReports();
    {
        std::lock_guard<std::mutex> lock(recorder->reportsLock);
        recorder->lastRunway.reset();
    }
    // Assignment keeps the target's file state; a new path forgets it.
    *GeneralConfig::Instance() = GeneralConfig();
    GeneralConfig::Instance()->init("");
    *OnlineInfo::Instance() = OnlineInfo();
    *VAInfo::Instance() = VAInfo();
    {
        std::lock_guard<std::mutex> lock(profileMutex());
        *AircraftConfig::Instance() = AircraftConfig();
    }
    // Freed by its thread, which a new process has not started.
    ProfileRelease::Instance().stop();
    RequestQueueAccess::clear(true);
    // The bounded lines as a new process has them: no line logged, none counted.
    gw::RepeatableLine::sayCountsAndBeginAnew();
}

}  // namespace gwtest
