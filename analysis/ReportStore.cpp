// The store of finished reports: the recorder's list, filled at start-up and
// on demand from the report files of earlier flights, oldest landing first.
#include <algorithm>
#include <boost/uuid/uuid_io.hpp>
#include <mutex>
#include <string>

#include "analysis/Recorder.h"
#include "analysis/ReportFolder.h"
#include "core/Log.h"

void Recorder::loadOldReports() {
    for (const std::string& name : getAllFiles(gw::kReportsFolder, ".report")) {
        Log(DEBUG, "Loading report:%s", name.c_str());
        // Read outside the lock: analysis threads may hand over reports meanwhile.
        Report report;
        if (!report.load(gw::kReportsFolder + name)) continue;
        std::lock_guard<std::mutex> lock(reportsLock);
        const bool listed = std::any_of(finishedReports.begin(), finishedReports.end(),
                                        [&](const Report& r) { return r.analysis.id == report.analysis.id; });
        if (listed) {
            Log(DEBUG, "Report already loaded: %s", boost::uuids::to_string(report.analysis.id).c_str());
        } else {
            finishedReports.push_back(std::move(report));
        }
    }
    std::lock_guard<std::mutex> lock(reportsLock);
    sortFinishedReports();
}

std::optional<Report> Recorder::newestReportCopy() {
    std::lock_guard<std::mutex> lock(reportsLock);
    if (finishedReports.empty()) return std::nullopt;
    return finishedReports.back();
}

std::optional<Report> Recorder::reportCopy(std::size_t index) {
    std::lock_guard<std::mutex> lock(reportsLock);
    if (index >= finishedReports.size()) return std::nullopt;
    return finishedReports[index];
}

std::size_t Recorder::reportCount() {
    std::lock_guard<std::mutex> lock(reportsLock);
    return finishedReports.size();
}

void Recorder::clearReports() {
    std::lock_guard<std::mutex> lock(reportsLock);
    finishedReports.clear();
}

void Recorder::sortFinishedReports() {
    std::stable_sort(finishedReports.begin(), finishedReports.end(), compareReportTime);
}

namespace {
// The first touchdown's time, when the report has one.
const Timestamp* firstTouchdown(const Report& report) {
    const auto& touchdowns = report.analysis.touchdowns;
    if (touchdowns.empty() || !touchdowns.front().timestamp.isSet()) return nullptr;
    return &touchdowns.front().timestamp;
}
}  // namespace

bool Recorder::compareReportTime(const Report& a, const Report& b) {
    // Reports without a first touchdown time (only damaged or edited files)
    // come first, among themselves in the order they were listed.
    const Timestamp* first = firstTouchdown(a);
    const Timestamp* second = firstTouchdown(b);
    if (!first) return second != nullptr;
    if (!second) return false;
    return first->time < second->time;
}
