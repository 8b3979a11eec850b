// A file writer for gw::BackgroundSave that tests control: each write is
// recorded (path, text, thread), may be held on its way until the test opens
// the gate, and then lands on the disk as the plug-in writes it.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/BackgroundSave.h"
#include "core/SaveFile.h"

namespace gwtest {

class WriteGate {
public:
    struct Write {
        std::string path;
        std::string text;
        std::thread::id thread;
    };

    // Writes wait at the gate until open() (a gate starts open).
    void close() {
        std::lock_guard<std::mutex> lock(mutex);
        closed = true;
    }
    void open() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            closed = false;
        }
        changed.notify_all();
    }
    // Waits until `count` writes have begun (held at the gate or done);
    // false after a minute.
    bool waitForWrites(std::size_t count) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::minutes(1), [&] { return begun.size() >= count; });
    }
    std::vector<Write> writes() const {
        std::lock_guard<std::mutex> lock(mutex);
        return begun;
    }

    // The writer for BackgroundSave::useWrite; the gate must outlive its use.
    gw::BackgroundSave::Write writer() {
        return [this](const std::string& path, const std::string& text) {
            {
                std::unique_lock<std::mutex> lock(mutex);
                begun.push_back({path, text, std::this_thread::get_id()});
                changed.notify_all();
                changed.wait(lock, [this] { return !closed; });
            }
            return gw::saveTextFile(path, [&text] { return text; });
        };
    }

private:
    mutable std::mutex mutex;
    std::condition_variable changed;
    bool closed = false;
    std::vector<Write> begun;
};

// The profile writer writes through a gate while this lives, then as the
// plug-in does; it is stopped at both ends, so that no test leaves it running.
class ScopedProfileWrites {
public:
    ScopedProfileWrites() {
        gw::profileSaves().stop();
        gw::profileSaves().useWrite(gate.writer());
    }
    ~ScopedProfileWrites() {
        gate.open();
        gw::profileSaves().stop();
        gw::profileSaves().useWrite(nullptr);
    }
    ScopedProfileWrites(const ScopedProfileWrites&) = delete;
    ScopedProfileWrites& operator=(const ScopedProfileWrites&) = delete;

    WriteGate gate;
};

}  // namespace gwtest
