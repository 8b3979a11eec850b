// The analysis run of a locked tape, on a thread of its own: the steps in
// their order, then the hand-over of the finished report.
#include <boost/uuid/random_generator.hpp>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "analysis/Recorder.h"
#include "analysis/Tape.h"
#include "analysis/TapeTime.h"
#include "core/Log.h"
#include "online/OnlineInfo.h"
#include "online/VAInfo.h"

void Tape::analyse() {
    try {
        TimeMeasure stopwatch;
        samples.assign(recording.begin(), recording.end());
        Log(DEBUG, "ANALYSE time: %s | Converting", stopwatch.resetStr().c_str());

        if (!findTimestamps()) {
            Log(ERROR, "Could not generate neccescarry timestamps for landing-analysis");
            return;
        }
        Log(DEBUG, "ANALYSE time: %s | Timestamps", stopwatch.resetStr().c_str());

        if (!findRunway()) {
            Log(ERROR, "No runway/airport found during landing report.analysis. Did you land on a runway?");
            return;
        }
        Log(DEBUG, "ANALYSE time: %s | Find runway", stopwatch.resetStr().c_str());

        Analysis& analysis = report.analysis;
        if (analysis.app) analyzeApproach(*analysis.app);
        Log(DEBUG, "ANALYSE time: %s | Analyse Approach", stopwatch.resetStr().c_str());

        for (Touchdown& touchdown : analysis.touchdowns) analyzeTouchdown(touchdown);
        Log(DEBUG, "ANALYSE time: %s | Anylse Touchdown", stopwatch.resetStr().c_str());

        if (analysis.touchdowns.empty()) {
            Log(ERROR, "Touchdown size 0");
            return;
        }
        analysis.touchdown_combined = Touchdown_combined();
        analysis.touchdown_combined.from_vector(analysis.touchdowns);

        analyzeRollout(analysis.rollout, analysis.touchdowns, analysis.rwy);
        Log(DEBUG, "ANALYSE time: %s | Anylse Rollout", stopwatch.resetStr().c_str());

        if (analysis.app && analysis.rollout) {
            // One tree for every condition: it holds the profile itself.
            const auto tree = std::make_shared<const nlohmann::ordered_json>(analysis.to_json());
            for (RequirementGroup& group : analysis.aircraft.requirementGroups) {
                group.setAnalysisTree(tree);
                if (auto result = analyzeRequirementGroup(group)) report.messages.push_back(std::move(*result));
            }
        }
        Log(DEBUG, "ANALYSE: %s | Requirements", stopwatch.resetStr().c_str());

        analysis.id = boost::uuids::random_generator()();
        postProcessReport(report);
        Log(DEBUG, "ANALYSE: %s | PostProcess", stopwatch.resetStr().c_str());
    } catch (const std::exception& e) {
        Log(ERROR, "Exception in Analyse: %s", e.what());
    } catch (...) {
        Log(ERROR, "Unknown error/exception in Anylse");
    }
}

namespace {

// The uploads a hand-over files, all prepared before the recorder's lock is
// taken: which servers, and the text both carry (the report file's text).
struct PreparedUploads {
    std::optional<Report_server> official;
    std::optional<Report_server> airline;
    std::string body;
    // The report has no text to upload: the upload that needs it fails with
    // this, as building the text there would have.
    std::exception_ptr bodyFailure;

    bool needsBody() const { return (official && official->enabled) || (airline && airline->enabled); }

    // Files the upload to `server` of the listed report; the recorder's lock is held.
    void file(const Report& listed, const Report_server& server, bool last) {
        if (server.enabled && bodyFailure) std::rethrow_exception(bodyFailure);
        listed.sendToServer(server, last ? std::move(body) : body);
    }
};

}  // namespace

bool Tape::postProcessReport(Report& finished) {
    Log(INFO, "New report ready!");
    // Written before the lock is taken: the simulator thread never waits on a file.
    if (handOver.reportAutoSave) finished.saveFailed = !finished.save();

    // The simulator thread waits for the lock in its recording loop: all
    // that can be done before it is taken is, so that the lock covers only
    // the list's change, the pending runway and the filing of the uploads.
    Report listed = finished;  // the tape keeps its own
    PreparedUploads uploads;
    if (handOver.anonymousUsageData && OnlineInfo::Instance()->isOnline())
        uploads.official = OnlineInfo::Instance()->getReportServer();
    if (VAInfo::Instance()->isOnline() && finished.complete() && !finished.analysis.rollout->go_around)
        uploads.airline = VAInfo::Instance()->getReportServer();
    if (uploads.needsBody()) {
        try {
            uploads.body = finished.fileText();
        } catch (...) {
            uploads.bodyFailure = std::current_exception();
        }
    }

    Recorder* recorder = Recorder::Instance();
    std::lock_guard<std::mutex> guard(recorder->reportsLock);
    recorder->finishedReports.push_back(std::move(listed));
    // Arms the automatic showing of this report.
    recorder->lastRunway = finished.analysis.rwy;
    // The uploads act on the listed report, whose upload state the windows show.
    Report& shown = recorder->finishedReports.back();
    if (uploads.official) uploads.file(shown, *uploads.official, !uploads.airline);
    if (uploads.airline) {
        shown.serverStatus = ordered_json{{"received", "pending"}};
        uploads.file(shown, *uploads.airline, true);
    }
    return true;
}
