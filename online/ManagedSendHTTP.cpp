#include "online/ManagedSendHTTP.h"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "XPLMProcessing.h"
#include "core/Guard.h"
#include "core/Log.h"
#include "online/OnlineEndpoints.h"
#include "online/UrlEncode.h"

namespace {
constexpr float kFirstSendCall = 3.0f;
constexpr float kSendInterval = 1.0f;
}  // namespace

ManagedSendHTTP* ManagedSendHTTP::Instance() {
    static ManagedSendHTTP instance;
    return &instance;
}

ManagedSendHTTP::~ManagedSendHTTP() {
    // Stopped before unload; a worker still here must neither run on nor end the process.
    cancel.cancel();
    stopWorker();
}

void ManagedSendHTTP::start() {
    cancel.reset();
    worker.start();
    bool leftToFree = false;
    {
        std::lock_guard<std::mutex> lock(workerLock);
        leftToFree = !leftovers.empty();
    }
    // What a stop left to free (a withdrawn request's preparation) goes now.
    if (leftToFree) worker.wake();
    XPLMRegisterFlightLoopCallback(&ManagedSendHTTP::flightLoopCallback, kFirstSendCall, this);
}

void ManagedSendHTTP::stop() {
    static constexpr gw::FailureLine kStopFailure{ERROR, "Error stopping %s: %s",
                                                  "Error stopping %s: unknown exception"};
    gw::guarded("ManagedSendHTTP", [this] {
        XPLMUnregisterFlightLoopCallback(&ManagedSendHTTP::flightLoopCallback, this);
        // The simulator waits here: the exchange in flight, and the
        // preparation of its answer, end now, not at their deadlines.
        cancel.cancel();
        stopWorker();
    }, kStopFailure);
}

void ManagedSendHTTP::stopWorker() {
    // Waits for the exchange under way (the caller has cancelled it); what is
    // left to free waits for the next start, or the queue's destruction.
    if (!worker.running()) return;
    worker.stop();
    // The request in flight is sent again after the next start.
    nextExchange.reset();
    exchangeInFlight = false;
    finished = false;
    std::lock_guard<std::mutex> lock(queueLock);
    inFlight.reset();
}

std::vector<std::pair<int, std::optional<std::string>>> ManagedSendHTTP::resultsCopy() {
    std::lock_guard<std::mutex> lock(queueLock);
    return {results.begin(), results.end()};
}

std::map<int, std::optional<std::string>>::iterator ManagedSendHTTP::fileLocked(HTTPSendStruct request) {
    request.id = nextId;
    const auto slot = results.try_emplace(request.id).first;
    queue.push_back(std::move(request));
    ++nextId;
    return slot;
}

std::optional<std::string>& ManagedSendHTTP::send(HTTPSendStruct request) {
    std::lock_guard<std::mutex> lock(queueLock);
    return fileLocked(std::move(request))->second;
}

int ManagedSendHTTP::file(HTTPSendStruct request) {
    std::lock_guard<std::mutex> lock(queueLock);
    return fileLocked(std::move(request))->first;
}

bool ManagedSendHTTP::withdraw(int id) {
    Leftovers withdrawn;
    {
        std::lock_guard<std::mutex> lock(queueLock);
        if (inFlight == id) return false;
        const auto request = std::find_if(queue.begin(), queue.end(),
                                          [id](const HTTPSendStruct& queued) { return queued.id == id; });
        if (request == queue.end()) return false;
        withdrawn.request = std::move(*request);
        queue.erase(request);
    }
    {
        // Freed on the worker: a preparation a stop cut short holds thousands
        // of conditions. While the queue is stopped it waits for the next start.
        std::lock_guard<std::mutex> lock(workerLock);
        leftovers.push_back(std::move(withdrawn));
    }
    if (worker.running()) worker.wake();
    return true;
}

float ManagedSendHTTP::flightLoopCallback(float, float, int, void* refcon) {
    gw::guarded(__PRETTY_FUNCTION__,
                [refcon] { static_cast<ManagedSendHTTP*>(refcon)->deliverAndStart(); });
    return kSendInterval;
}

void ManagedSendHTTP::deliverAndStart() {
    if (exchangeInFlight) {
        if (!finished) return;  // the exchange is still running
        Log(DEBUG, "Stopping http thread");
        exchangeInFlight = false;
        finished = false;

        Leftovers done{std::exchange(answer, ServerAnswer()), HTTPSendStruct()};
        {
            // A copy, called without the lock: a callback may file new
            // requests. Whatever it throws is logged, and its request is
            // removed all the same. The copy goes before the request leaves
            // the queue: what the callback shares with its request (a
            // prepared download it did not take) goes with the request.
            std::function<void(ServerAnswer&)> callback;
            {
                std::lock_guard<std::mutex> lock(queueLock);
                if (!queue.empty() && queue.front().id == inFlight) callback = queue.front().callback;
            }
            if (callback) gw::guarded(__PRETTY_FUNCTION__, [&] { callback(done.answer); });
        }
        {
            std::lock_guard<std::mutex> lock(queueLock);
            if (!queue.empty() && queue.front().id == inFlight) {
                done.request = std::move(queue.front());
                queue.pop_front();
            }
            inFlight.reset();
        }
        // What the callback did not keep (a parsed document of thousands of
        // values) is freed on the worker, not in this frame.
        handToWorker(std::nullopt, std::move(done));
    }

    HTTPSendStruct next;
    {
        std::lock_guard<std::mutex> lock(queueLock);
        if (queue.empty()) return;
        next = queue.front();
        inFlight = next.id;
    }
    const OnlineEndpoints endpoints = onlineEndpoints();
    Log(DEBUG, "Starting http thread");
    finished = false;
    exchangeInFlight = true;
    handToWorker(Exchange{std::move(next), ExchangeSettings{endpoints.extraCaFile, endpoints.phaseDeadline}},
                 std::nullopt);
}

void ManagedSendHTTP::handToWorker(std::optional<Exchange> exchange, std::optional<Leftovers> done) {
    {
        std::lock_guard<std::mutex> lock(workerLock);
        if (exchange) nextExchange = std::move(exchange);
        if (done) leftovers.push_back(std::move(*done));
    }
    worker.wake();
}

void ManagedSendHTTP::workerPass() {
    // The stop has cancelled and waits: what is left to free waits for the
    // next start, and an exchange not begun is sent again after it.
    if (cancel.cancelled()) return;
    std::vector<Leftovers> toFree;
    std::optional<Exchange> exchange;
    {
        std::lock_guard<std::mutex> lock(workerLock);
        toFree = std::move(leftovers);
        leftovers.clear();
        exchange = std::exchange(nextExchange, std::nullopt);
    }
    if (!freeLeftovers(toFree) && cancel.cancelled()) return;
    if (!exchange) return;
    // An answer a stop kept from delivery goes here, before the next one.
    answer = ServerAnswer();
    send_thread(std::move(exchange->request), std::move(exchange->settings));
}

bool ManagedSendHTTP::freeLeftovers(std::vector<Leftovers>& toFree) {
    std::size_t freed = 0;
    for (; freed < toFree.size(); ++freed) {
        const HTTPSendStruct& request = toFree[freed].request;
        const bool released = !request.release ||
                              gw::guardedValue(true, __PRETTY_FUNCTION__, [&] { return request.release(cancel); });
        if (!released) break;
        toFree[freed] = Leftovers();
    }
    if (freed == toFree.size()) return true;
    // Cut by the stop: the rest goes first after the next start.
    std::lock_guard<std::mutex> lock(workerLock);
    leftovers.insert(leftovers.begin(), std::make_move_iterator(toFree.begin() + static_cast<std::ptrdiff_t>(freed)),
                     std::make_move_iterator(toFree.end()));
    return false;
}

void ManagedSendHTTP::send_thread(HTTPSendStruct request, ExchangeSettings settings) {
    std::optional<std::string> result;
    try {
        HTTPContent content{request.host,
                            request.port,
                            request.verb == GET ? HTTPMethod::get : HTTPMethod::post,
                            url_encode(request.target),
                            request.body,
                            result,
                            settings.extraCaFile,
                            settings.phaseDeadline,
                            &cancel};
        SendHTTPs exchange(content);
    } catch (const std::exception& e) {
        result.reset();
        Log(ERROR, "Exception in (%s) = %s", __PRETTY_FUNCTION__, e.what());
    } catch (...) {
        result.reset();
        Log(ERROR, "Exception in (%s) = %s", __PRETTY_FUNCTION__, "unknown exception");
    }
    try {
        {
            std::lock_guard<std::mutex> lock(queueLock);
            results[request.id] = result;
        }
        // Here, not on the simulator thread, whatever the body holds.
        if (request.callback) {
            // A stop ends the reading too: the request is sent again after the next start.
            answer = ServerAnswer::read(std::move(result), request.answerLimits, [this] { return cancel.cancelled(); });
            if (request.prepare) request.prepare(answer, cancel);
        }
    } catch (const std::exception& e) {
        Log(ERROR, "Exception in (%s) = %s", __PRETTY_FUNCTION__, e.what());
    }
    // After the result is stored: the flight loop reads it once it sees the flag.
    finished = true;
}
