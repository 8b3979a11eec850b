// A file saved on a thread of its own, so that the simulator's frame never
// waits for the disk. One write at a time: a new one, and every foreground
// save of the files it serves, first waits for the one under way, so the
// writes land in the order they were asked for.
#pragma once
#include <string>
#include <thread>

namespace gw {

class BackgroundSave {
public:
    BackgroundSave() = default;
    ~BackgroundSave();  // waits for the write under way
    BackgroundSave(const BackgroundSave&) = delete;
    BackgroundSave& operator=(const BackgroundSave&) = delete;

    // Saves `text` as saveTextFile does, with its log lines, on the writer thread.
    void start(std::string path, std::string text);
    // Waits for the write under way, if any.
    void finish();

private:
    std::thread writer;
};

// The writer of the aircraft profile files.
BackgroundSave& profileSaves();

}  // namespace gw
