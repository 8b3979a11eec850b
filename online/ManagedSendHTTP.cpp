#include "online/ManagedSendHTTP.h"

#include <exception>
#include <utility>

#include "XPLMProcessing.h"
#include "core/Guard.h"
#include "core/Log.h"
#include "online/OnlineEndpoints.h"
#include "online/UrlEncode.h"

namespace {
constexpr float kFirstCall = 3.0f;
constexpr float kInterval = 1.0f;
}  // namespace

ManagedSendHTTP* ManagedSendHTTP::Instance() {
    static ManagedSendHTTP instance;
    return &instance;
}

ManagedSendHTTP::~ManagedSendHTTP() {
    // Stopped before unload; a worker still here must neither run on nor end the process.
    cancel.cancel();
    if (worker.joinable()) worker.join();
}

void ManagedSendHTTP::start() {
    cancel.reset();
    XPLMRegisterFlightLoopCallback(&ManagedSendHTTP::flightLoopCallback, kFirstCall, this);
}

void ManagedSendHTTP::stop() {
    static constexpr gw::FailureLine kStopFailure{ERROR, "Error stopping %s: %s",
                                                  "Error stopping %s: unknown exception"};
    gw::guarded("ManagedSendHTTP", [this] {
        XPLMUnregisterFlightLoopCallback(&ManagedSendHTTP::flightLoopCallback, this);
        // The simulator waits here: the exchange in flight ends now, not at its deadlines.
        cancel.cancel();
        if (worker.joinable()) worker.join();
        // That request is sent again after the next start.
        answer = ServerAnswer();
    }, kStopFailure);
}

std::vector<std::pair<int, std::optional<std::string>>> ManagedSendHTTP::resultsCopy() {
    std::lock_guard<std::mutex> lock(queueLock);
    return {results.begin(), results.end()};
}

std::optional<std::string>& ManagedSendHTTP::send(HTTPSendStruct request) {
    std::lock_guard<std::mutex> lock(queueLock);
    request.id = nextId;
    auto& slot = results[request.id];
    queue.push_back(std::move(request));
    ++nextId;
    return slot;
}

float ManagedSendHTTP::flightLoopCallback(float, float, int, void* refcon) {
    gw::guarded(__PRETTY_FUNCTION__,
                [refcon] { static_cast<ManagedSendHTTP*>(refcon)->deliverAndStart(); });
    return kInterval;
}

void ManagedSendHTTP::deliverAndStart() {
    if (worker.joinable()) {
        if (!finished) return;  // the exchange is still running
        Log(DEBUG, "Stopping http thread");
        worker.join();
        finished = false;

        std::function<void(ServerAnswer&)> callback;
        {
            std::lock_guard<std::mutex> lock(queueLock);
            if (!queue.empty()) callback = queue.front().callback;
        }
        // Without the lock: a callback may file new requests. Whatever it
        // throws is logged, and its request is removed all the same.
        ServerAnswer delivered = std::exchange(answer, ServerAnswer());
        if (callback) gw::guarded(__PRETTY_FUNCTION__, [&] { callback(delivered); });
        {
            std::lock_guard<std::mutex> lock(queueLock);
            if (!queue.empty()) queue.pop_front();
        }
    }

    HTTPSendStruct next;
    {
        std::lock_guard<std::mutex> lock(queueLock);
        if (queue.empty()) return;
        next = queue.front();
    }
    const OnlineEndpoints endpoints = onlineEndpoints();
    Log(DEBUG, "Starting http thread");
    finished = false;
    worker = std::thread(&ManagedSendHTTP::send_thread, this, std::move(next),
                         ExchangeSettings{endpoints.extraCaFile, endpoints.phaseDeadline});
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
            answer = ServerAnswer::read(std::move(result), request.answerLimits);
            if (request.prepare) request.prepare(answer);
        }
    } catch (const std::exception& e) {
        Log(ERROR, "Exception in (%s) = %s", __PRETTY_FUNCTION__, e.what());
    }
    // After the result is stored: the flight loop reads it once it sees the flag.
    finished = true;
}
