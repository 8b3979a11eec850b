// The request queue's state as tests see and reset it, each call under the
// queue's lock.
#pragma once
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "online/ManagedSendHTTP.h"

struct RequestQueueAccess {
    // Drops the requests not yet delivered; `withResults` also every result slot.
    static void clear(bool withResults = false) {
        ManagedSendHTTP* q = ManagedSendHTTP::Instance();
        std::lock_guard<std::mutex> lock(q->queueLock);
        q->queue.clear();
        if (withResults) q->results.clear();
    }
    // Copies of the requests not yet delivered, the one in flight first.
    static std::vector<HTTPSendStruct> queued() {
        ManagedSendHTTP* q = ManagedSendHTTP::Instance();
        std::lock_guard<std::mutex> lock(q->queueLock);
        return {q->queue.begin(), q->queue.end()};
    }
    // Changes each request not yet delivered in place.
    static void changeQueued(const std::function<void(HTTPSendStruct&)>& change) {
        ManagedSendHTTP* q = ManagedSendHTTP::Instance();
        std::lock_guard<std::mutex> lock(q->queueLock);
        for (HTTPSendStruct& request : q->queue) change(request);
    }
    static std::size_t queuedCount() {
        ManagedSendHTTP* q = ManagedSendHTTP::Instance();
        std::lock_guard<std::mutex> lock(q->queueLock);
        return q->queue.size();
    }
    // The result slot of request `id` (made empty when there is none).
    static std::optional<std::string> result(int id) {
        ManagedSendHTTP* q = ManagedSendHTTP::Instance();
        std::lock_guard<std::mutex> lock(q->queueLock);
        return q->results[id];
    }
    static void setResult(int id, std::optional<std::string> text) {
        ManagedSendHTTP* q = ManagedSendHTTP::Instance();
        std::lock_guard<std::mutex> lock(q->queueLock);
        q->results[id] = std::move(text);
    }
    // The identifier the next request will get.
    static int nextId() {
        ManagedSendHTTP* q = ManagedSendHTTP::Instance();
        std::lock_guard<std::mutex> lock(q->queueLock);
        return q->nextId;
    }
};
