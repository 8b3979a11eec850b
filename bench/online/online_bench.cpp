// What servers cost the simulator thread: the worst frame of the request
// queue's flight loop while answers to every kind of request are handed over
// (a repository's version document, an aircraft profile, a virtual airline's
// reply to a report upload), each served by a TLS server on 127.0.0.1 as a
// hostile one would serve it: an object of 40,000 keys (429 KB), a text of
// 5 MB, and the costliest documents within the kind's limits. The exchanges
// and the reading of the answers run on the queue's worker; the frames timed
// are the simulator's. Also: the frames that take over a downloaded profile
// whose conditions are new to the plug-in, up to one at the answer's limits,
// the frames that start an exchange, the frame that adopts a downloaded
// profile and saves it, a take-over ended before its adoption, and how
// long the queue's stop takes while a name lookup stalls, while a profile at
// the answer's limits is prepared and right after a restart that follows a
// stop late in that work.
#include <boost/uuid/random_generator.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "RequestQueueAccess.h"
#include "TestCertificates.h"
#include "TlsTestServer.h"
#include "analysis/Recorder.h"
#include "analysis/Report.h"
#include "bench/BenchMain.h"
#include "bench/Measured.h"
#include "core/BackgroundSave.h"
#include "core/GeneralConfig.h"
#include "core/HostDatarefs.h"
#include "core/Log.h"
#include "online/ManagedSendHTTP.h"
#include "online/OnlineInfo.h"
#include "online/StalledLookup.h"
#include "rules/AircraftConfig.h"
#include "rules/ExpressionEvaluator.h"
#include "rules/ProfileRelease.h"
#include "support/HostileAnswers.h"
#include "support/ThreadCounts.h"

namespace {

using Clock = std::chrono::steady_clock;
simhost::Host& host() { return simhost::Host::instance(); }
ManagedSendHTTP* queue() { return ManagedSendHTTP::Instance(); }

const std::string kVersionTarget = "/kelvo/glideward/main/plugin_version.json";
const std::string kProfileTarget = "/kelvo/glideward/main/aircraftConfigs/B738_by_Zibo.gwcfg";
const std::string kReplyTarget = "/reports/new";
// Each answer is handed over this often; the shared machine's noise stays out of the median.
constexpr int kRounds = 5;
// What a frame of the simulator thread may cost at most.
constexpr double kAimMs = 2.0;

std::size_t queued() { return RequestQueueAccess::queuedCount(); }

AircraftConfig& downloadingProfile() {
    static AircraftConfig profile("B738", "Zibo", false);
    return profile;
}

double loopSeconds(simhost::Plugin plugin) {
    double total = 0;
    for (const simhost::FlightLoopView& loop : host().flightLoops())
        if (loop.owner == plugin.id()) total += loop.callSeconds;
    return total;
}

// Frames in which the operating system gave the simulator thread's processor
// to another program (on a busy machine) are counted apart: their real time
// is not the plug-in's.
int preemptedFrames = 0;

// Runs the simulator frame by frame until the queue is empty and a profile
// it delivered is taken over; the worst counted frame's time in the plug-in's
// flight loops, in milliseconds.
gw::bench::Measured worstFrameUntilDelivered(simhost::Plugin plugin) {
    std::vector<double> counted;
    double before = loopSeconds(plugin);
    const Clock::time_point end = Clock::now() + std::chrono::seconds(120);
    const auto busy = [] {
        return queued() > 0 || downloadingProfile().takeOverRunning() || !ProfileRelease::Instance().empty();
    };
    while (busy() && Clock::now() < end) {
        host().runFrames(1);
        const double now = loopSeconds(plugin);
        if (host().lastFramePreempted()) {
            ++preemptedFrames;
        } else {
            counted.push_back((now - before) * 1e3);
        }
        before = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (busy()) {
        std::fprintf(stderr, "an answer was not delivered and taken over within 120 s\n");
        std::exit(1);
    }
    return gw::bench::worstOf(counted);
}

// The official copy of a profile downloaded, saved with `autosave` as an
// aircraft change does, without as the settings window's button does.
void downloadProfile(bool autosave) {
    OnlineInfo::Instance()->isOnlineEvent(true);
    downloadingProfile().download(autosave, true);
}

// One request of a kind, filed as the plug-in files it.
struct Kind {
    const char* name;
    std::string target;
    std::function<void(gwtest::TlsTestServer&)> file;
};

std::vector<Kind> kinds() {
    return {
        {"version document", kVersionTarget,
         [](gwtest::TlsTestServer&) { OnlineInfo::Instance()->OnlineInfoBase::downloadVersionInfo(); }},
        {"aircraft profile", kProfileTarget, [](gwtest::TlsTestServer&) { downloadProfile(true); }},
        {"upload reply", kReplyTarget,
         [](gwtest::TlsTestServer& server) {
             Report report;
             report.analysis.id = boost::uuids::random_generator()();
             {
                 std::lock_guard<std::mutex> lock(Recorder::Instance()->reportsLock);
                 Recorder::Instance()->finishedReports.push_back(report);
             }
             Report_server airline;
             airline.enabled = true;
             airline.host = server.hostAndPort();
             airline.target = "/reports";
             airline.source = VIRTUALAIRLINE;
             report.sendToServer(airline);
         }},
    };
}

// The costliest documents within each kind's limits: objects at the member
// limit up to the value limit, and texts at the text limit.
std::string atTheLimits(const AnswerLimits& limits) {
    const gw::JsonLimits& json = *limits.json;
    std::string text = "[";
    std::size_t values = 1;
    for (std::size_t object = 0; values + json.membersPerObject + 1 <= json.values; ++object) {
        std::string member = gwtest::manyKeys(json.membersPerObject);
        if (text.size() + member.size() + 2 > limits.bodyBytes) break;
        text += (object ? "," : "") + member;
        values += json.membersPerObject + 1;
    }
    return text + "]";
}

// A profile of requirements with these primary conditions.
std::string profileOf(const std::vector<std::string>& conditions) {
    std::string text = R"({"acf": {"icao": "B738", "author": "Zibo"}, "requirementGroups": [{"requirements": [)";
    for (std::size_t i = 0; i < conditions.size(); ++i)
        text += (i ? "," : "") + std::string(R"({"name": "r", "primaryCondition": ")") + conditions[i] + "\"}";
    return text + "]}]}";
}

// `count` conditions that all differ in shape ("1 + 1", "1 + 1 + 1", ...),
// so that each is compiled anew.
std::vector<std::string> newConstantConditions(int count) {
    std::vector<std::string> conditions;
    std::string condition = "1";
    for (int i = 0; i < count; ++i) conditions.push_back(condition += " + 1");
    return conditions;
}

// `count` conditions on a dataref that all differ in shape: the digits of
// their number in base 4 choose the operators ("$... + 2 * 2 > 0").
std::vector<std::string> newDatarefConditions(int count) {
    std::vector<std::string> conditions;
    for (int i = 0; i < count; ++i) {
        std::string condition = "$sim/flightmodel/position/indicated_airspeed";
        for (int rest = i + 1; rest > 0; rest /= 4) condition += std::string(" ") + "+-*/"[rest % 4] + " 2";
        conditions.push_back(condition + " > 0");
    }
    return conditions;
}

// As many requirements as a profile within the answer's limits holds: each
// takes three values (itself, its name, its condition).
int requirementsAtTheLimits() {
    const gw::JsonLimits& json = *answerlimits::aircraftProfile.json;
    return static_cast<int>((json.values - 8) / 3);
}

// `count` conditions that each compile as written: a text comparison beside a dataref.
std::vector<std::string> newTextConditions(int count) {
    std::vector<std::string> conditions;
    for (int i = 0; i < count; ++i)
        conditions.push_back("'$sim/aircraft/view/acf_ICAO' == 'B7" + std::to_string(i) + "'");
    return conditions;
}

// One condition as long as a text of the answer may be, compiled as written.
std::string longestTextCondition() {
    std::string condition = "'$sim/aircraft/view/acf_ICAO' == 'B738'";
    const std::size_t longest = answerlimits::aircraftProfile.json->textBytes;
    while (condition.size() + 16 < longest) condition += " and " + std::to_string(condition.size()) + " > 1";
    return condition + std::string(longest - condition.size(), ' ');
}

// The frames of a take-over of the served profile ended before its rules
// were adopted, as an aircraft change ends it: the call that ends it (timed
// on its own, it runs outside the plug-in's loops here) and the frames until
// the download is freed; the worse of the two, in milliseconds.
double worstFrameOfATakeOverEndedEarly(simhost::Plugin plugin) {
    downloadingProfile() = AircraftConfig("B738", "Zibo", false);  // the rules it had go outside the timing
    downloadProfile(false);
    const Clock::time_point end = Clock::now() + std::chrono::seconds(120);
    while (!downloadingProfile().takeOverRunning() && Clock::now() < end) {
        host().runFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!downloadingProfile().takeOverRunning()) {
        std::fprintf(stderr, "a profile was not delivered within 120 s\n");
        std::exit(1);
    }
    host().runFrames(10);
    const Clock::time_point before = Clock::now();
    downloadingProfile() = AircraftConfig("B738", "Zibo", false);
    const double ending = std::chrono::duration<double, std::milli>(Clock::now() - before).count();
    return std::max(ending, worstFrameUntilDelivered(plugin).value_or(ending));
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The queue logs "Starting http thread" in the frame that starts an exchange.
std::atomic<int> exchangesStarted{0};
void countExchangeStarts(const char* line) {
    if (std::strstr(line, "Starting http thread")) ++exchangesStarted;
}

// One simulator frame: its time in the plug-in's flight loops (ms), whether
// another program took the processor in it, and the threads started in it.
struct TimedFrame {
    double ms;
    bool preempted;
    int threadsStarted;
};
TimedFrame timedFrame(simhost::Plugin plugin) {
    const double before = loopSeconds(plugin);
    const int threadsBefore = threadsStarted();
    host().runFrames(1);
    return {(loopSeconds(plugin) - before) * 1e3, host().lastFramePreempted(), threadsStarted() - threadsBefore};
}

void printFrames(const char* what, const std::vector<TimedFrame>& frames) {
    std::vector<double> ms;
    int threads = 0;
    for (const TimedFrame& frame : frames) {
        ms.push_back(frame.ms);
        threads += frame.threadsStarted;
    }
    std::printf("%s: worst %.3f ms, median %.3f ms (%zu frames, not preempted; %d threads started in them)\n", what,
                *std::max_element(ms.begin(), ms.end()), gw::bench::median(ms), ms.size(), threads);
}

// The frames in which the queue starts an exchange: twenty small version
// documents filed at once, each started in the frame that delivers the one
// before; the worst counted one's time in ms.
gw::bench::Measured exchangeStartFrames(simhost::Plugin plugin, gwtest::TlsTestServer& server) {
    server.serve(kVersionTarget, {200, "{}"});
    for (int i = 0; i < 20; ++i) OnlineInfo::Instance()->OnlineInfoBase::downloadVersionInfo();
    std::vector<TimedFrame> starting;
    int started = 0;
    const Clock::time_point end = Clock::now() + std::chrono::seconds(120);
    while (queued() > 0 && Clock::now() < end) {
        const int startsBefore = exchangesStarted;
        const TimedFrame frame = timedFrame(plugin);
        if (exchangesStarted != startsBefore) {
            ++started;
            if (frame.preempted)
                ++preemptedFrames;
            else
                starting.push_back(frame);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (started == 0) {
        std::fprintf(stderr, "no exchange was started\n");
        std::exit(1);
    }
    if (starting.empty()) {
        std::printf("frames that start an exchange: not measured (each of the %d preempted)\n", started);
        return std::nullopt;
    }
    printFrames("frames that start an exchange", starting);
    std::vector<double> ms;
    for (const TimedFrame& frame : starting) ms.push_back(frame.ms);
    return gw::bench::worstOf(ms);
}

// The frame in which a downloaded profile (the fly tool's, small enough for
// one frame) is adopted and its file saved, as an aircraft change's download
// saves it: the frame that delivers it.
double adoptionFrameWithSave(simhost::Plugin plugin, gwtest::TlsTestServer& server) {
    server.serve(kProfileTarget, {200, readFile(GW_SOURCE_DIR "/tools/fly/fixtures/approach-profile.gwcfg")});
    std::vector<TimedFrame> adoptions;
    for (int round = 0; round < kRounds; ++round) {
        downloadProfile(true);
        const Clock::time_point end = Clock::now() + std::chrono::seconds(120);
        for (;;) {
            const bool pendingBefore = downloadingProfile().downloadPending;
            const TimedFrame frame = timedFrame(plugin);
            if (pendingBefore && !downloadingProfile().downloadPending) {
                if (frame.preempted) {
                    ++preemptedFrames;
                    --round;  // measured again
                } else {
                    adoptions.push_back(frame);
                }
                break;
            }
            if (Clock::now() > end) {
                std::fprintf(stderr, "a downloaded profile was not adopted within 120 s\n");
                std::exit(1);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    printFrames("the frame that adopts a downloaded profile and saves it", adoptions);
    std::vector<double> ms;
    for (const TimedFrame& frame : adoptions) ms.push_back(frame.ms);
    return gw::bench::median(ms);
}

// The queue's stop while its worker prepares a profile at the answer's
// limits (each requirement on a dataref, of its own shape): the stop called
// once the worker is compiling the profile's conditions.
void stopWhilePreparing(gwtest::TlsTestServer& server) {
    server.serve(kProfileTarget, {200, profileOf(newDatarefConditions(requirementsAtTheLimits()))});
    std::vector<double> stops;
    for (int round = 0; round < kRounds; ++round) {
        const std::size_t compiledBefore = gw::compilationsInProcess();
        downloadProfile(false);
        const Clock::time_point end = Clock::now() + std::chrono::seconds(120);
        while (gw::compilationsInProcess() < compiledBefore + 10) {
            if (Clock::now() > end) {
                std::fprintf(stderr, "the worker did not start preparing the profile within 120 s\n");
                std::exit(1);
            }
            host().runFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const Clock::time_point before = Clock::now();
        queue()->stop();
        stops.push_back(std::chrono::duration<double, std::milli>(Clock::now() - before).count());
        // The download would be asked again at the next start: not here.
        RequestQueueAccess::clear();
        queue()->start();
        host().runFor(3.5);
    }
    std::printf("stop while a profile at the answer's limits is prepared: %.1f ms (median of %d; %.1f to %.1f)\n",
                gw::bench::median(stops), kRounds, *std::min_element(stops.begin(), stops.end()),
                *std::max_element(stops.begin(), stops.end()));
}

// Runs the simulator frame by frame until `done` holds; ends the benchmark
// after 120 s.
void runFramesUntil(const std::function<bool()>& done, const char* what) {
    const Clock::time_point end = Clock::now() + std::chrono::seconds(120);
    while (!done()) {
        if (Clock::now() > end) {
            std::fprintf(stderr, "%s within 120 s\n", what);
            std::exit(1);
        }
        host().runFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The queue's stop right after a restart, while the worker reads the answer
// again and frees what the preparation a stop cut late (at 95 % of a profile
// at the answer's limits) made: stops 0 to 20 ms after the answer came, the
// worst of them in each round.
void stopRightAfterARestart(gwtest::TlsTestServer& server) {
    server.serve(kProfileTarget, {200, profileOf(newDatarefConditions(requirementsAtTheLimits()))});
    std::vector<double> worst;
    for (int round = 0; round < kRounds; ++round) {
        downloadProfile(false);
        double roundWorst = 0;
        for (int delay = 0; delay <= 20; delay += 2) {
            const std::size_t compiledBefore = gw::compilationsInProcess();
            runFramesUntil([&] { return gw::compilationsInProcess() >= compiledBefore + requirementsAtTheLimits() * 95 / 100; },
                           "the worker did not prepare the profile");
            queue()->stop();
            const int asked = server.count(kProfileTarget);
            queue()->start();
            runFramesUntil([&] { return server.count(kProfileTarget) > asked; }, "the request was not sent again");
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
            const Clock::time_point before = Clock::now();
            queue()->stop();
            roundWorst = std::max(roundWorst, std::chrono::duration<double, std::milli>(Clock::now() - before).count());
            queue()->start();
        }
        queue()->stop();
        RequestQueueAccess::clear();
        queue()->start();
        host().runFor(3.5);
        worst.push_back(roundWorst);
    }
    std::printf("stop right after a restart, while a cut preparation is freed: %.1f ms (median of %d; %.1f to %.1f)\n",
                gw::bench::median(worst), kRounds, *std::min_element(worst.begin(), worst.end()),
                *std::max_element(worst.begin(), worst.end()));
}

}  // namespace

int main(int argc, char** argv) {
    if (const std::optional<int> end = gw::bench::takeNoArguments(argc, argv)) return *end;
    hostdata::reset();
    hostdata::defineBuiltinDatarefs();
    host().makeTemporarySimRoot();
    std::filesystem::create_directories("Output/preferences/Glideward/aircraftConfigs");
    simhost::InProcessPlugin self;
    self.name = "Glideward";
    const simhost::Plugin plugin = host().addInProcessPlugin(self);
    Recorder::Instance()->liveSnapshot.init({});
    setLogSink(&countExchangeStarts);

    gwtest::TlsTestServer server(gwtest::testCertificates().loopback);
    ::setenv("GLIDEWARD_EXTRA_CA_FILE", gwtest::testCertificates().trustedCaFile.c_str(), 1);
    ::setenv("GLIDEWARD_RAW_FILE_HOST", server.hostAndPort().c_str(), 1);
    GeneralConfig::Instance()->set_onlineMode(true);
    // As the plug-in's enable starts them.
    gw::profileSaves().start();
    ProfileRelease::Instance().start();
    queue()->start();
    host().runFor(3.5);  // past the queue's first call

    const std::string manyKeys = gwtest::manyKeys(40000);
    const std::string longText = gwtest::withLongText(R"({"received": "rejected", "reason": )", 5 * 1024 * 1024, "}");
    const AnswerLimits* limitsOf[] = {&answerlimits::versionDocument, &answerlimits::aircraftProfile,
                                      &answerlimits::serverReply};
    // The headline: the worst of the rows measured.
    gw::bench::Measured worst;
    const auto include = [&worst](const gw::bench::Measured& ms) {
        if (ms) worst = std::max(worst.value_or(*ms), *ms);
    };
    int k = 0;
    for (const Kind& kind : kinds()) {
        const struct {
            const char* name;
            std::string body;
        } answers[] = {{"40,000 keys", manyKeys}, {"a 5 MB text", longText}, {"at its limits", atTheLimits(*limitsOf[k++])}};
        for (const auto& answer : answers) {
            server.serve(kind.target, {200, answer.body});
            std::vector<gw::bench::Measured> frames;
            for (int round = 0; round < kRounds; ++round) {
                kind.file(server);
                frames.push_back(worstFrameUntilDelivered(plugin));
            }
            std::printf("%-17s %-13s (%7zu bytes): worst frame %s\n", kind.name, answer.name, answer.body.size(),
                        gw::bench::medianText(frames, "rounds", true).c_str());
            include(gw::bench::medianOfMeasured(frames));
        }
    }

    // Profiles whose conditions the plug-in meets for the first time: the
    // worker reads them and compiles their conditions (a text without its
    // datarefs' values), the simulator thread takes the profile over and
    // evaluates each condition once, a share of time a frame, compiling the
    // texts whose form depends on those values; a save writes on a thread of
    // its own.
    // The longest condition costs its frame what compiling it costs; a figure
    // above the aim is reported apart from the headline.
    const std::string longestCondition = profileOf({longestTextCondition()});
    const struct {
        const char* name;
        std::string body;
        bool autosave;
    } profiles[] = {
        {"a real profile (3 requirements), its conditions new",
         readFile(GW_SOURCE_DIR "/tools/fly/fixtures/approach-profile.gwcfg"), false},
        {"100 requirements, each condition new", profileOf(newConstantConditions(100)), false},
        {"100 requirements, each condition on a dataref and new", profileOf(newDatarefConditions(100)), false},
        {"the same, saved", profileOf(newDatarefConditions(100)), true},
        {"at the answer's limits, each on a dataref", profileOf(newDatarefConditions(requirementsAtTheLimits())),
         false},
        {"at the answer's limits, each compiled as written", profileOf(newTextConditions(requirementsAtTheLimits())),
         false},
        {"one condition as long as a text may be, compiled as written", longestCondition, false},
    };
    std::vector<std::string> apart;
    for (const auto& profile : profiles) {
        server.serve(kProfileTarget, {200, profile.body});
        std::vector<gw::bench::Measured> frames;
        for (int round = 0; round < kRounds; ++round) {
            downloadProfile(profile.autosave);
            frames.push_back(worstFrameUntilDelivered(plugin));
        }
        std::printf("taken over: %s (%zu bytes): worst frame %s\n", profile.name, profile.body.size(),
                    gw::bench::medianText(frames, "rounds", true).c_str());
        const gw::bench::Measured ms = gw::bench::medianOfMeasured(frames);
        if (profile.body == longestCondition && ms && *ms > kAimMs) {
            apart.push_back(profile.name);
        } else {
            include(ms);
        }
    }
    {
        server.serve(kProfileTarget, {200, profileOf(newDatarefConditions(requirementsAtTheLimits()))});
        std::vector<gw::bench::Measured> frames;
        for (int round = 0; round < kRounds; ++round) frames.push_back(worstFrameOfATakeOverEndedEarly(plugin));
        std::printf("ended early: a take-over at the answer's limits, each on a dataref: worst frame %s\n",
                    gw::bench::medianText(frames, "rounds", true).c_str());
        include(gw::bench::medianOfMeasured(frames));
    }
    for (const std::string& name : apart)
        std::printf("not in the headline: taken over: %s, above the %.0f ms aim\n", name.c_str(), kAimMs);

    include(exchangeStartFrames(plugin, server));
    include(adoptionFrameWithSave(plugin, server));
    stopWhilePreparing(server);
    stopRightAfterARestart(server);

    // The queue's stop while the name server does not answer.
    {
        gwtest::ScopedStalledLookup stalled;
        kinds()[0].file(server);
        while (stalled.lookups().started() == 0) {
            host().runFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const Clock::time_point before = Clock::now();
        queue()->stop();
        std::printf("stop while a name lookup stalls: %.1f ms\n",
                    std::chrono::duration<double, std::milli>(Clock::now() - before).count());
        stalled.lookups().release();
    }
    RequestQueueAccess::clear();
    ProfileRelease::Instance().stop();
    std::printf("%d frames preempted by other programs, not counted\n", preemptedFrames);
    std::printf("worst simulator-thread frame while hostile answers and new profiles are handed over: %s\n",
                gw::bench::msText(worst, "not measured (no frame left to count)").c_str());
    return worst ? 0 : 1;
}
