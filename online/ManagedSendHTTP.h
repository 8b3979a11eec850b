// The plug-in's single request queue: requesters file requests from any
// thread (the simulator's, an analysis thread); the queue's worker thread,
// one exchange at a time, performs the front request's HTTPS exchange and
// reads its answer within the request's limits; the queue's flight loop hands
// each answer to its requester's callback on the simulator thread and hands
// the next request to the worker. The worker lives from start() to stop(),
// so no frame starts a thread, and it also frees what a delivered answer
// leaves behind. Every result stays listed for the debug window.
#pragma once
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/WakeableThread.h"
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
    // Work that takes long, freeing included, checks `cancel` (fired by the
    // queue's stop) between short steps and ends at once, since the stop
    // waits for it: what it leaves is freed by the next call (the request is
    // sent again after the next start) or by `release`.
    std::function<void(const ServerAnswer&, const HTTPCancel& cancel)> prepare;
    // Called on the worker thread before the queue lets the request go
    // (delivered or withdrawn): frees what `prepare` made and the callback
    // did not take, a short step at a time, and returns false at once when
    // `cancel` fires; it is called again after the next start until it
    // returns true. Empty: nothing of the request's is costly to free.
    std::function<bool(const HTTPCancel& cancel)> release;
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

    // Starts the worker and registers the queue's flight loop (first call
    // after 3.0 s, then every 1.0 s).
    void start();
    // Unregisters the loop, ends an exchange in flight (and the preparation
    // of its answer) at once and joins the worker; that request stays at the
    // front and is sent again after the next start. Never throws.
    void stop();
    // Files a copy of the request (any thread); returns its result slot.
    std::optional<std::string>& send(HTTPSendStruct request);
    // The same; returns the request's id, which withdraw() takes.
    int file(HTTPSendStruct request);
    // Takes request `id` off the queue while it waits, unless it is the one
    // handed to the worker and not yet delivered (simulator thread): it is
    // neither sent nor delivered, its result slot stays empty, and what it
    // holds is freed on the worker. False when no such request waits.
    bool withdraw(int id);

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
    // The request handed to the worker, from then until it has been
    // delivered and taken off the queue; none after a stop.
    std::optional<int> inFlight;

    // What the worker takes along besides the request: read on the simulator thread.
    struct ExchangeSettings {
        std::string extraCaFile;
        std::chrono::milliseconds phaseDeadline;
    };

    struct Exchange {
        HTTPSendStruct request;
        ExchangeSettings settings;
    };
    // What a delivery or a withdrawal leaves behind, freed on the worker:
    // the answer as the callback left it and the request taken off the queue.
    struct Leftovers {
        ServerAnswer answer;
        HTTPSendStruct request;
    };

    ManagedSendHTTP() = default;
    // Files the request under queueLock; its result slot.
    std::map<int, std::optional<std::string>>::iterator fileLocked(HTTPSendStruct request);
    // One call of the flight loop: delivers a finished exchange, starts the next.
    void deliverAndStart();
    // Hands the worker an exchange to run, or leftovers to free.
    void handToWorker(std::optional<Exchange> exchange, std::optional<Leftovers> leftovers);
    // Ends and joins the worker; an exchange handed to it and not yet begun stays undone.
    void stopWorker();
    // The worker's pass: frees the leftovers handed to it and runs the
    // exchange handed to it; nothing once the stop has cancelled.
    void workerPass();
    // Frees the leftovers, each request's own (`release`) a short step at a
    // time; false when the stop cut it, what is left handed back for the
    // pass after the next start.
    bool freeLeftovers(std::vector<Leftovers>& toFree);
    // One exchange on the worker: its result stored, its answer read and prepared.
    void send_thread(HTTPSendStruct request, ExchangeSettings settings);

    // Touched on the simulator thread only: whether an exchange handed to
    // the worker has not been delivered yet.
    bool exchangeInFlight = false;
    // Guards what the simulator thread hands the worker.
    std::mutex workerLock;
    std::optional<Exchange> nextExchange;
    std::vector<Leftovers> leftovers;
    // Set by the worker once its result is stored and its answer read;
    // cleared before an exchange is handed to it.
    std::atomic<bool> finished{false};
    // The answer the worker read for the request's callback; the simulator
    // thread takes it once `finished` is set. One a stop kept from delivery
    // is freed by the next worker.
    ServerAnswer answer;
    HTTPCancel cancel;
    // Last: stopped before what it works on goes.
    gw::WakeableThread worker{[this] { workerPass(); }};
};
