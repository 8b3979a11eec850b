// The plug-in's single request queue: requesters file requests from any
// thread; results reach them on the simulator thread in the queue's flight
// loop. It keeps the queue and its start and stop; no network worker performs
// the requests, so filed requests wait.
#pragma once
#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

enum HTTPVerb : int { GET = 0, POST = 1 };

struct HTTPSendStruct {
    std::string host;
    std::string port;
    int verb = GET;
    std::string target;
    std::string body;
    int id = 0;
    // Called with the result (empty on any failure) on the simulator thread;
    // an empty function means the result is only kept.
    std::function<void(std::optional<std::string>&)> callback;
};

class ManagedSendHTTP {
public:
    static ManagedSendHTTP* Instance();
    ~ManagedSendHTTP();
    ManagedSendHTTP(const ManagedSendHTTP&) = delete;
    ManagedSendHTTP& operator=(const ManagedSendHTTP&) = delete;

    // Registers the queue's flight loop (first call after 3.0 s, then every 1.0 s).
    void start();
    // Unregisters the loop and joins a running worker; never throws.
    void stop();
    // Files a copy of the request; returns its result slot.
    std::optional<std::string>& send(HTTPSendStruct request);

    static float flightLoopCallback(float elapsedSinceLastCall, float elapsedSinceLastLoop,
                                    int counter, void* refcon);

    // Guards queue, results and nextId.
    std::mutex queueLock;
    std::deque<HTTPSendStruct> queue;
    std::map<int, std::optional<std::string>> results;
    int nextId = 0;

private:
    ManagedSendHTTP() = default;

    std::thread worker;
    std::atomic<bool> finished{false};
};
