// The request queue in the headless host against the TLS test server: when
// requests start and results arrive, what reaches the callbacks and on which
// thread, filing from several threads, and stopping during an exchange.
#include <gtest/gtest.h>

#include <atomic>
#include <iterator>
#include <nlohmann/json.hpp>
#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "LogWatch.h"
#include "OnlineTestSupport.h"
#include "StalledLookup.h"
#include "TlsTestServer.h"
#include "core/SimulatorThread.h"
#include "support/HostileAnswers.h"
#include "support/ThreadCounts.h"

using gwtest::TlsTestServer;

namespace {

class RequestQueue : public OnlineTest {
protected:
    // A GET to the loopback test server. With answers given, the callback checks that it runs on
    // the simulator thread, records the answer's text (or "(none)" when there is none), and logs
    // "delivered …", which the tests use to order events.
    HTTPSendStruct request(const std::string& target, std::vector<std::string>* answers = nullptr) {
        HTTPSendStruct r;
        r.host = "127.0.0.1";
        r.port = server.port();
        r.verb = GET;
        r.target = target;
        if (answers)
            r.callback = [answers](ServerAnswer& answer) {
                EXPECT_TRUE(gw::onSimulatorThread());
                answers->push_back(answer.text.value_or("(none)"));
                Log(DEBUG, "delivered %s", answers->back().c_str());
            };
        return r;
    }

    // Calls of the queue's flight loop since the host's reset.
    static int queueLoopCalls() {
        int calls = 0;
        // Sums calls only of flight loops whose callback is the queue's own, leaving out any other
        // loops the host runs.
        for (const auto& loop : host().flightLoops())
            if (loop.callback == &ManagedSendHTTP::flightLoopCallback) calls += loop.calls;
        return calls;
    }

    // The time field of the first log line since `log` began that contains the text.
    static std::string timeOf(const LogWatch& log, const std::string& text) {
        // Returns the first space-separated field of the first matching line. When no line matches
        // it returns "missing: " plus the text, so comparing two missing times cannot pass by
        // accident.
        for (const std::string& line : log.lines())
            if (line.find(text) != std::string::npos) return line.substr(0, line.find(' '));
        return "missing: " + text;
    }

    // Loopback certificate, so the client's verification succeeds.
    TlsTestServer server{gwtest::testCertificates().loopback};
};

}  // namespace

TEST_F(RequestQueue, StartsThreeSecondsAfterStartAndTheNextInTheCallThatDeliversTheLast) {
    server.serve("/one", {200, "first"});
    server.serve("/two", {200, "second"});
    std::vector<std::string> answers;
    LogWatch log;
    // Filed before the start; they wait.
    queue()->send(request("/one", &answers));
    queue()->send(request("/two", &answers));
    int firstId = -1, secondId = -1;
    {
        // The ids are taken from a copy of the queue while both requests are still waiting: index
        // 0 is "/one", index 1 is "/two".
        const std::vector<HTTPSendStruct> queuedNow = RequestQueueAccess::queued();
        firstId = queuedNow[0].id;
        secondId = queuedNow[1].id;
    }
    EXPECT_EQ(secondId, firstId + 1);

    queue()->start();
    // At 2.9 s after start, the queue's loop has not run yet.
    host().runFor(2.9);
    // Only the queue's loop starts a worker, and it logs the start before.
    EXPECT_EQ(queueLoopCalls(), 0);
    EXPECT_FALSE(log.contains("Starting http thread"));
    EXPECT_EQ(server.received().size(), 0u);

    host().runFor(0.2);  // the first call, at 3.0 s
    EXPECT_EQ(queueLoopCalls(), 1);
    EXPECT_EQ(log.count("Starting http thread"), 1);
    // Only the first request has been answered at this point.
    ASSERT_TRUE(runUntil([&] { return !answers.empty(); }));
    EXPECT_EQ(answers, std::vector<std::string>{"first"});
    // The second request starts in the same call that delivered the first.
    EXPECT_TRUE(log.inOrder({"Starting http thread", "Stopping http thread", "delivered first",
                             "Starting http thread"}))
        << log.dump();
    // The same time field means the worker's stop and the delivery of the first answer were logged
    // in the same call.
    EXPECT_EQ(timeOf(log, "delivered first"), timeOf(log, "Stopping http thread"));
    const auto lines = log.lines();
    std::string secondStart;
    // Searches backwards so the match is the latest start, the second request's, rather than the
    // first.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        if (it->find("Starting http thread") != std::string::npos) {
            secondStart = it->substr(0, it->find(' '));
            break;
        }
    // The second request starts at the same time as the first answer is delivered, that is, in the
    // same call.
    EXPECT_EQ(secondStart, timeOf(log, "delivered first"));

    ASSERT_TRUE(runUntil([&] { return answers.size() == 2; }));
    EXPECT_EQ(answers, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(result(firstId), "first");
    EXPECT_EQ(result(secondId), "second");
    host().runFor(5.0);  // each callback once
    EXPECT_EQ(answers.size(), 2u);
    EXPECT_EQ(queued(), 0u);
}

TEST_F(RequestQueue, TargetsArePercentEncodedAndAnyVerbButGetIsPost) {
    server.serve("/a%20b/%C3%A4", {200, "ok"});
    // A target with a space and two raw UTF-8 bytes, which must arrive percent-encoded as the
    // served target above.
    HTTPSendStruct post = request("/a b/\xC3\xA4");
    // A verb value other than GET, which the request must send as POST.
    post.verb = 2;
    post.body = "{}";
    // Read before sending, so this is the id the request is given.
    const int id = RequestQueueAccess::nextId();
    queue()->send(post);
    queue()->start();
    ASSERT_TRUE(runUntil([&] { return queued() == 0; }));
    const auto received = server.received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "POST");
    EXPECT_EQ(received[0].target, "/a%20b/%C3%A4");
    EXPECT_EQ(received[0].body, "{}");
    // Without a callback the result is only kept.
    EXPECT_EQ(RequestQueueAccess::result(id), "ok");
}

TEST_F(RequestQueue, AFailedExchangeDeliversAnEmptyResultAndACallbackMayFileTheNextRequest) {
    server.serve("/next", {200, "after"});
    std::vector<std::string> answers;
    HTTPSendStruct missing = request("/missing", &answers);
    // Wraps the recording callback, copied in through the init-capture, and files the follow-up
    // request after recording.
    missing.callback = [&, inner = missing.callback](ServerAnswer& answer) {
        inner(answer);
        queue()->send(request("/next", &answers));  // takes the queue's lock: no deadlock
    };
    queue()->send(missing);
    queue()->start();
    ASSERT_TRUE(runUntil([&] { return answers.size() == 2; }));
    // The unserved "/missing" gives no text, recorded as "(none)", and the follow-up filed from
    // inside the callback is then sent and answered.
    EXPECT_EQ(answers, (std::vector<std::string>{"(none)", "after"}));
    EXPECT_EQ(server.count("/missing"), 1);
    EXPECT_EQ(server.count("/next"), 1);
}

TEST_F(RequestQueue, ACallbackThatThrowsIsLoggedAndTheQueueGoesOn) {
    server.serve("/a", {200, "a"});
    server.serve("/b", {200, "b"});
    std::vector<std::string> answers;
    HTTPSendStruct throwing = request("/a");
    // The first callback throws, and the second request must still be sent and delivered.
    throwing.callback = [](ServerAnswer&) { throw std::runtime_error("bad requester"); };
    queue()->send(throwing);
    queue()->send(request("/b", &answers));
    LogWatch log;
    queue()->start();
    ASSERT_TRUE(runUntil([&] { return !answers.empty(); }));
    EXPECT_EQ(answers, std::vector<std::string>{"b"});
    // The logged text names deliverAndStart as the method that caught the exception.
    EXPECT_TRUE(log.contains("[ERROR] Exception in (void ManagedSendHTTP::deliverAndStart()) = bad requester"))
        << log.dump();
    EXPECT_EQ(queued(), 0u);
}

TEST_F(RequestQueue, AnExchangeThatCannotBeSetUpIsLoggedAndDeliversNothing) {
    ::setenv("GLIDEWARD_EXTRA_CA_FILE", "/nonexistent/ca.pem", 1);
    std::vector<std::string> answers;
    queue()->send(request("/a", &answers));
    LogWatch log;
    queue()->start();
    ASSERT_TRUE(runUntil([&] { return !answers.empty(); }));
    // The callback still runs once, with no text.
    EXPECT_EQ(answers, std::vector<std::string>{"(none)"});
    EXPECT_TRUE(log.contains("[ERROR] Exception in (void ManagedSendHTTP::send_thread("))
        << log.dump();
    EXPECT_EQ(server.received().size(), 0u);
}

TEST_F(RequestQueue, StopEndsAnExchangeAtOnceAndTheRequestIsSentAgainAfterTheNextStart) {
    // The server stops partway through the body, keeping the exchange open until stop ends it.
    server.serve("/slow", {200, std::string(2000, 's'), TlsTestServer::Misbehaviour::stallMidBody});
    std::vector<std::string> answers;
    queue()->send(request("/slow", &answers));
    queue()->start();
    // Waits until the server has the request, so stop interrupts an exchange in progress and not
    // one still waiting.
    ASSERT_TRUE(runUntil([&] { return server.count("/slow") == 1; }));

    const auto before = std::chrono::steady_clock::now();
    queue()->stop();  // the phase deadline is 30 s
    // Stop returns well within 10 s, much sooner than the phase deadline.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count(), 10.0);
    host().runFor(5.0);
    EXPECT_TRUE(answers.empty());
    // The interrupted request stays in the queue, with nothing delivered.
    EXPECT_EQ(queued(), 1u);

    // The same target is now served quickly, so the request filed before the stop gets a complete
    // answer after the restart.
    server.serve("/slow", {200, "now fast"});
    queue()->start();
    ASSERT_TRUE(runUntil([&] { return !answers.empty(); }));
    host().runFor(3.0);
    EXPECT_EQ(answers, std::vector<std::string>{"now fast"});
    // The server has seen the target twice: the interrupted attempt and the one sent again.
    EXPECT_EQ(server.count("/slow"), 2);
}

TEST_F(RequestQueue, ThreadsFileInOneOrderWhileCallbacksTakeTheirOwnLock) {
    // An analysis thread files its upload while holding the recorder's lock;
    // the simulator thread's callbacks take that lock: the queue's lock is
    // never held around a callback, so neither waits for the other for good.
    server.serve("/r", {200, "r"});
    std::mutex requesterLock;
    std::atomic<int> delivered{0};
    HTTPSendStruct locking = request("/r");
    // The callback takes requesterLock on the simulator thread while the filing threads hold the
    // same lock around send.
    locking.callback = [&](ServerAnswer&) {
        std::lock_guard<std::mutex> lock(requesterLock);
        ++delivered;
    };
    constexpr int kThreads = 4, kEach = 25;
    std::vector<std::vector<int>> idsByThread(kThreads);
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    queue()->start();
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            while (!go) std::this_thread::yield();
            for (int i = 0; i < kEach; ++i) {
                std::lock_guard<std::mutex> lock(requesterLock);
                HTTPSendStruct r = locking;
                r.target = "/r";
                queue()->send(r);
                // Read while requesterLock is still held, so no other thread can file between this
                // send and the read of the last queued id.
                idsByThread[t].push_back(RequestQueueAccess::queued().back().id);
            }
        });
    go = true;
    // Twenty seconds of frames, delivering answers while the threads are still filing.
    for (int i = 0; i < 20; ++i) host().runFor(1.0);  // deliveries while the threads file
    for (auto& thread : threads) thread.join();

    std::set<int> all;
    for (const auto& ids : idsByThread) {
        ASSERT_EQ(ids.size(), static_cast<std::size_t>(kEach));
        // Within each thread the ids rise in filing order.
        for (std::size_t i = 1; i < ids.size(); ++i) EXPECT_LT(ids[i - 1], ids[i]);
        all.insert(ids.begin(), ids.end());
    }
    ASSERT_EQ(all.size(), static_cast<std::size_t>(kThreads * kEach));
    EXPECT_EQ(*all.rbegin() - *all.begin(), kThreads * kEach - 1);  // no gaps, no repeats
    const std::vector<HTTPSendStruct> left = RequestQueueAccess::queued();
    // Whatever is still queued stays in increasing id order.
    for (std::size_t i = 1; i < left.size(); ++i) EXPECT_LT(left[i - 1].id, left[i].id);
    // The next id follows right after the highest one handed out.
    EXPECT_EQ(RequestQueueAccess::nextId(), *all.rbegin() + 1);
}

TEST_F(RequestQueue, StopDoesNotWaitForANameServerThatDoesNotAnswer) {
    server.serve("/doc", {200, "found"});
    // While this is in scope, name lookups stall until released.
    gwtest::ScopedStalledLookup stalled;
    std::vector<std::string> answers;
    queue()->send(request("/doc", &answers));
    queue()->start();
    // Waits until the worker is inside the stalled lookup, so the stop below happens during it.
    ASSERT_TRUE(runUntil([&] { return stalled.lookups().started() == 1; }));

    const auto before = std::chrono::steady_clock::now();
    queue()->stop();  // joins the worker, which has walked away from the lookup
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
    // Stop returned while the lookup was still held, and the lookup was counted as abandoned once.
    EXPECT_FALSE(stalled.lookups().isReleased()) << "stop returned while the lookup still stalls";
    EXPECT_EQ(stalled.lookups().abandoned(), 1);
    EXPECT_LT(seconds, 5.0);  // the phase deadline is 30 s
    host().runFor(3.0);
    // The abandoned request delivered nothing.
    EXPECT_TRUE(answers.empty());

    // The name server answers again: the request is sent after the next start.
    stalled.lookups().release();
    queue()->start();
    ASSERT_TRUE(runUntil([&] { return !answers.empty(); }));
    EXPECT_EQ(answers, std::vector<std::string>{"found"});
    // The first attempt never reached the server, so the one served request is the retry.
    EXPECT_EQ(server.count("/doc"), 1);
}

// The queue's worker lives from the start to the stop: the frames that hand
// it the next exchange start no thread, and the stop joins it.
TEST_F(RequestQueue, EveryExchangeRunsOnTheOneWorkerThatNoFrameStartsAndTheStopJoins) {
    server.serve("/a", {200, "a"});
    std::vector<std::string> answers;
    std::vector<std::thread::id> workers;
    const int startedBefore = threadsStartedHere(), joinedBefore = threadsJoinedHere();
    queue()->start();
    // Threads started by start itself, the baseline the frames must not add to.
    const int startedByStart = threadsStartedHere() - startedBefore;
    for (int i = 0; i < 3; ++i) {
        HTTPSendStruct r = request("/a", &answers);
        // prepare runs for each exchange and records the thread it runs on.
        r.prepare = [&workers](const ServerAnswer&, const HTTPCancel&) {
            workers.push_back(std::this_thread::get_id());
        };
        queue()->send(r);
    }
    ASSERT_TRUE(runUntil([&] { return answers.size() == 3; }));
    EXPECT_EQ(threadsStartedHere() - startedBefore, startedByStart) << "a frame started a thread";
    ASSERT_EQ(workers.size(), 3u);
    for (const std::thread::id& worker : workers) {
        EXPECT_EQ(worker, workers[0]);
        // Every exchange runs on the same thread, and that thread is not the test's.
        EXPECT_NE(worker, std::this_thread::get_id());
    }
    queue()->stop();
    EXPECT_EQ(threadsJoinedHere() - joinedBefore, threadsStartedHere() - startedBefore) << "a thread outlives the stop";

    // Started again, it runs a worker again, and the stop joins that one too.
    queue()->start();
    queue()->send(request("/a", &answers));
    ASSERT_TRUE(runUntil([&] { return answers.size() == 4; }));
    queue()->stop();
    // After the second start and stop, the count of joined threads still matches the count
    // started.
    EXPECT_EQ(threadsJoinedHere() - joinedBefore, threadsStartedHere() - startedBefore);
}

TEST_F(RequestQueue, TheWorkerReadsEachAnswerWithinItsKindsLimitsBeforeHandingItOver) {
    server.serve("/version", {200, R"({"plugin_version": {"semver": "1.3.4"}})"});
    server.serve("/hostile", {200, gwtest::manyKeys(5000)});
    struct Delivered {
        bool onSimulatorThread = false;
        std::optional<std::string> document;
        std::string unreadable;
    };
    std::vector<Delivered> delivered;
    for (const char* target : {"/version", "/hostile", "/missing"}) {
        HTTPSendStruct r = request(target);
        // All three requests share the version document's limits.
        r.answerLimits = answerlimits::versionDocument;
        r.callback = [&delivered](ServerAnswer& answer) {
            Delivered d;
            d.onSimulatorThread = gw::onSimulatorThread();
            if (answer.document()) d.document = answer.document()->dump();
            d.unreadable = answer.unreadable;
            delivered.push_back(d);
        };
        queue()->send(r);
    }
    queue()->start();
    ASSERT_TRUE(runUntil([&] { return delivered.size() == 3; }));
    for (const Delivered& d : delivered) EXPECT_TRUE(d.onSimulatorThread);
    EXPECT_EQ(delivered[0].document, R"({"plugin_version":{"semver":"1.3.4"}})");
    EXPECT_EQ(delivered[1].document, std::nullopt);
    // The hostile document is rejected with its reason recorded and no document handed over.
    EXPECT_EQ(delivered[1].unreadable, "JSON object with more than 64 members");
    EXPECT_EQ(delivered[2].document, std::nullopt);
    EXPECT_EQ(delivered[2].unreadable, "") << "no answer is not an unreadable one";
    // The debug window still lists what arrived.
    const auto results = queue()->resultsCopy();
    ASSERT_GE(results.size(), 2u);
    EXPECT_EQ(results.rbegin()->second, std::nullopt);
    EXPECT_EQ(std::next(results.rbegin())->second->size(), gwtest::manyKeys(5000).size());
}
