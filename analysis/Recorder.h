// The recorder: refreshes the live dataref snapshot, has the navigation
// database renew the current runway and approach from it, follows the flight
// phase, records approaches and landings and keeps the finished reports.
#pragma once
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "analysis/Report.h"
#include "core/AllDref.h"
#include "core/EveryFrameGuard.h"
#include "navdata/NavRecords.h"

class Tape;

class Recorder {
public:
    static Recorder* Instance();
    // Waits for every analysis: no thread outlives the recorder.
    ~Recorder();

    // The live values: refreshed by the recorder's loop, and once a second
    // while the loop is stopped; read by the flight phase, the runway and
    // approach detection, the approach monitor and every condition evaluated
    // live.
    AllDref liveSnapshot{AllDref::Role::Live};
    // Recordings; the last one receives samples. Each is shared with its
    // analysis, which keeps it alive after the recorder lets go.
    std::vector<std::shared_ptr<Tape>> tapes;

    // The reports of this session's landings and of earlier ones loaded from
    // their files, oldest landing first; the report windows page through it.
    // Appending never moves the reports listed already: growing a list of a
    // thousand into new memory held reportsLock, and with it the recording
    // loop, for milliseconds.
    std::deque<Report> finishedReports;
    // The landing runway of the last analysed landing; while present, showing
    // that landing's report is pending.
    std::optional<Rwy_struct> lastRunway;
    // Guards finishedReports, lastRunway and runningAnalyses: analysis threads
    // hand their reports over under it. Taken before the request queue's lock.
    std::mutex reportsLock;
    // Analysis threads started and not yet ended.
    unsigned runningAnalyses = 0;

    // The list's common uses, each under reportsLock for its own duration.
    // Runs `edit` on the listed report with identifier `id`; false when none is
    // listed. `edit` may file a request (the queue's lock comes after this one)
    // but shows no window.
    template <typename Edit>
    bool withReport(const boost::uuids::uuid& id, Edit&& edit) {
        std::lock_guard<std::mutex> lock(reportsLock);
        for (Report& report : finishedReports) {
            if (report.analysis.id != id) continue;
            edit(report);
            return true;
        }
        return false;
    }
    // A copy of the newest listed report; empty when none is listed.
    std::optional<Report> newestReportCopy();
    // A copy of the report at `index` of the list; empty beyond its end.
    std::optional<Report> reportCopy(std::size_t index);
    std::size_t reportCount();
    // Empties the list (the detailed report window's "Hide all reports").
    void clearReports();

    // Re-initialises the live snapshot with the profile's replacement datarefs,
    // leaving out those the simulator does not publish (yet); does nothing
    // off the simulator thread.
    void init();
    // Adds to the live snapshot the names it looked up in vain or saw
    // withdrawn that the simulator publishes by now (an aircraft's own
    // plug-in may publish one late, or again after a reload), a share of them
    // each call: the tape being recorded goes on, with that name from here.
    // Simulator thread, the main loop's check each second, whether the
    // aircraft's profile is on or off.
    void takePublishedDatarefs();
    // Refreshes the live snapshot while the recorder's loop is stopped (the
    // aircraft's profile off): the settings window's checks and the debug
    // window's conditions read current values, and the names workers asked
    // for are looked up, while nothing is recorded. Simulator thread, the
    // main loop's check each second.
    void refreshWhileStopped();
    // Registers the recorder's loop, first called 3 s later.
    void start();
    // Starts (true) or stops (false) recording for the current aircraft; the
    // flight phase restarts at DEP or is DISABLED.
    void setAircraftEnabled(bool enabled);
    // Unregisters the recorder's loop, has its steps say the failures they
    // counted and did not log yet, and drops the tapes; never throws.
    void stop();
    // Called by the flight phase when a landing, a touch-and-go or a
    // go-around ends the current recording: finishes the last tape.
    void onRecordingEnd();

    // Runs the tape's analysis on a thread of its own that shares the tape;
    // counted in runningAnalyses until it ends. Simulator thread.
    void startAnalysis(std::shared_ptr<Tape> tape);
    // Waits at most `bound` for the running analyses to end (at disable), then
    // joins those that ended; false, after a log line naming how many still
    // run, when some did not end in time.
    bool waitForAnalyses(std::chrono::milliseconds bound);
    // Waits for every analysis to end and joins it (at unload).
    void joinAnalyses();

    // Lists every report file of the reports folder whose report is not yet
    // listed (by identifier), then sorts the list. Takes reportsLock itself.
    void loadOldReports();
    // Stable sort of finishedReports by compareReportTime; the caller holds reportsLock.
    void sortFinishedReports();
    // Whether a's first touchdown is earlier than b's. Reports without a first
    // touchdown time sort before all others.
    static bool compareReportTime(const Report& a, const Report& b);

    // The recorder's loop: every frame below 20 m above ground, every 0.2 s
    // below 1000 m, every 5 s above.
    static float flightLoopCallback(float elapsedSinceLastCall, float elapsedSinceLastLoop, int counter,
                                    void* refcon);
    // The interval the loop last chose by height (-1: every frame).
    float getNextCallbackReturn() const { return nextCallbackReturn; }

private:
    Recorder() = default;
    // The loop's interval for the live snapshot's height above ground.
    float intervalByHeight();
    // Appends the live snapshot to the newest tape, starting a new tape when
    // the newest one has ended.
    void record();
    // Shows the newest report when the moment the settings name has come.
    void showPendingReport();
    // Joins the analysis threads that have ended.
    void joinEndedAnalyses();

    struct AnalysisThread {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> ended;
    };
    // Started on the simulator thread, joined there once ended.
    std::vector<AnalysisThread> analysisThreads;
    // Notified, under reportsLock, whenever runningAnalyses drops.
    std::condition_variable analysisEnded;

    float nextCallbackReturn = -1;
    bool registered = false;
    // The loop's steps, each with a short log however it fails (near the
    // ground the loop runs every frame), named in its count lines; they say
    // their counts at each stop and begin anew at each start. The runway and
    // approach detection have their own: their failure leaves the phase and
    // the recording to go on.
    gw::EveryFrameGuard cycleGuard{"the recording cycle"};
    gw::EveryFrameGuard runwayGuard{"the runway detection"};
    gw::EveryFrameGuard approachGuard{"the approach detection"};
    gw::EveryFrameGuard intervalGuard{"the interval by height"};
    std::array<gw::EveryFrameGuard*, 4> loopSteps() {
        return {&cycleGuard, &runwayGuard, &approachGuard, &intervalGuard};
    }
    // The refresh while the loop is stopped; it says its count and begins
    // anew whenever the loop starts or stops.
    gw::EveryFrameGuard stoppedRefreshGuard{"the live snapshot's refresh while the recorder is stopped"};
};

// Shows the newest report: the short report window when it is enabled,
// otherwise the detailed report window's last page, for the settings' time.
void showLastWindow();
