// The long-lived writer of one kind of file, so that the simulator's frame
// neither waits for the disk nor starts a thread to write: a save asked
// wakes it, and it writes the saves in the order they were asked. It runs
// from the plug-in's enable to its disable; a save asked while it does not
// run is written at once, on the caller's thread. start(), save() and stop()
// come from one thread (the simulator's); the others from any.
#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "core/WakeableThread.h"

namespace gw {

class BackgroundSave {
public:
    // Writes one file; false when it failed (it logged why).
    using Write = std::function<bool(const std::string& path, const std::string& text)>;

    // Writes as saveTextFile does, with its log lines.
    BackgroundSave();
    explicit BackgroundSave(Write write);
    ~BackgroundSave() = default;  // stops the writer first: every save asked is written
    BackgroundSave(const BackgroundSave&) = delete;
    BackgroundSave& operator=(const BackgroundSave&) = delete;

    // Starts the writer unless it runs; it waits for the first save.
    void start();
    // Has the writer save `text` as `path`, after the saves asked before;
    // written at once when the writer does not run.
    void save(std::string path, std::string text);
    // Waits until every save asked so far is written.
    void finish();
    // Writes every save asked, then ends and joins the writer.
    void stop();
    // The newest text asked for `path` that is not on the disk yet (being
    // written or waiting): what a read of the file must find.
    std::optional<std::string> textOnItsWay(const std::string& path) const;
    // Replaces how a file is written, for the saves that follow (tests hold
    // a write on its way with it); an empty function restores saveTextFile.
    void useWrite(Write write);

private:
    struct Job {
        std::string path;
        std::string text;
    };
    // The writer's pass: writes the saves waiting, in order, until none is left.
    void writeWaiting();

    mutable std::mutex mutex;
    std::condition_variable allWritten;  // finish(): the jobs ran out
    // The front is the save being written; it stays until it is on the disk.
    std::deque<Job> jobs;
    Write write;
    // Last: stopped, and so done with the jobs, before they go.
    WakeableThread writer{[this] { writeWaiting(); }};
};

// The writer of the aircraft profile files.
BackgroundSave& profileSaves();

}  // namespace gw
