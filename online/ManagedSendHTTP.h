// The plug-in's single request queue: requesters file requests from any
// thread (the simulator's, an analysis thread); one worker thread at a time
// performs the front request's HTTPS exchange and reads its answer within the
// request's limits; the queue's flight loop hands each answer to its
// requester's callback on the simulator thread and starts the next request.
// Every result stays listed for the debug window.
#pragma once
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "online/SendHTTPs.h"
#include "online/ServerAnswer.h"

enum HTTPVerb : int { GET = 0, POST = 1 };

struct HTTPSendStruct {
    std::string host;
    std::string port;
    int verb = GET;  // any value other than GET is sent as POST
    std::string target;  // as the requester wrote it; percent-encoded by the worker
    std::string body;
    int id = 0;  // set by the queue
    // What this kind of request carries: the answer is read within these on
    // the worker thread, so the simulator thread never parses what a server sent.
    AnswerLimits answerLimits = answerlimits::text;
    // Called on the worker thread with the answer just read, before it is
    // handed over: the requester's own costly work on what arrived (reading
    // a profile and compiling its conditions), so that the callback only
    // takes over what it made. Called only for a request with a callback.
    std::function<void(const ServerAnswer&)> prepare;
    // Called once with the answer (no text on any failure) on the simulator
    // thread, never under queueLock; an empty function means the result is only kept.
    std::function<void(ServerAnswer&)> callback;
};

class ManagedSendHTTP {
public:
    static ManagedSendHTTP* Instance();
    ~ManagedSendHTTP();
    ManagedSendHTTP(const ManagedSendHTTP&) = delete;
    ManagedSendHTTP& operator=(const ManagedSendHTTP&) = delete;

    // Registers the queue's flight loop (first call after 3.0 s, then every 1.0 s).
    void start();
    // Unregisters the loop, ends an exchange in flight at once and joins its
    // worker; that request stays at the front and is sent again after the
    // next start. Never throws.
    void stop();
    // Files a copy of the request (any thread); returns its result slot.
    std::optional<std::string>& send(HTTPSendStruct request);

    static float flightLoopCallback(float elapsedSinceLastCall, float elapsedSinceLastLoop,
                                    int counter, void* refcon);

    // A copy of every result slot, by id (the debug window's list).
    std::vector<std::pair<int, std::optional<std::string>>> resultsCopy();

private:
    // Tests reach the queue's state through it (tests/RequestQueueAccess.h).
    friend struct RequestQueueAccess;

    // Guards queue, results and nextId. Lock order: a requester's own lock
    // (the recorder's reportsLock) before this one.
    std::mutex queueLock;
    // The front is the request in flight, or the next to start.
    std::deque<HTTPSendStruct> queue;
    // One slot per request ever filed, by id; never erased.
    std::map<int, std::optional<std::string>> results;
    int nextId = 0;

    // What the worker takes along besides the request: read on the simulator thread.
    struct ExchangeSettings {
        std::string extraCaFile;
        std::chrono::milliseconds phaseDeadline;
    };

    ManagedSendHTTP() = default;
    // One call of the flight loop: delivers a finished exchange, starts the next.
    void deliverAndStart();
    void send_thread(HTTPSendStruct request, ExchangeSettings settings);

    // Touched on the simulator thread only.
    std::thread worker;
    // Set by the worker once its result is stored and its answer read;
    // cleared before a worker starts.
    std::atomic<bool> finished{false};
    // The answer the worker read for the request's callback; the simulator
    // thread takes it after joining the worker.
    ServerAnswer answer;
    HTTPCancel cancel;
};
