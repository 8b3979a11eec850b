#include "online/ManagedSendHTTP.h"

#include "XPLMProcessing.h"
#include "core/Guard.h"

ManagedSendHTTP* ManagedSendHTTP::Instance() {
    static ManagedSendHTTP instance;
    return &instance;
}

ManagedSendHTTP::~ManagedSendHTTP() {
    // Stopped before unload; a worker still here must not end the process.
    if (worker.joinable()) worker.join();
}

void ManagedSendHTTP::start() {
    XPLMRegisterFlightLoopCallback(&ManagedSendHTTP::flightLoopCallback, 3.0f, this);
}

void ManagedSendHTTP::stop() {
    static constexpr gw::FailureLine kStopFailure{ERROR, "Error stopping %s: %s",
                                                  "Error stopping %s: unknown exception"};
    gw::guarded("ManagedSendHTTP", [this] {
        XPLMUnregisterFlightLoopCallback(&ManagedSendHTTP::flightLoopCallback, this);
        if (worker.joinable()) worker.join();
    }, kStopFailure);
}

std::optional<std::string>& ManagedSendHTTP::send(HTTPSendStruct request) {
    std::lock_guard<std::mutex> lock(queueLock);
    request.id = nextId++;
    const int id = request.id;
    queue.push_back(std::move(request));
    return results[id];
}

float ManagedSendHTTP::flightLoopCallback(float, float, int, void*) {
    // No worker performs the requests: they wait in the queue.
    return 1.0f;
}
