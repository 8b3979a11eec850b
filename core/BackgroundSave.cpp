/*
 * Queues saves under one mutex and lets the writer thread drain them front to back, writing each
 * outside the lock. finish() waits on a condition the drain signals once the queue is empty. While
 * the writer does not run, save() writes on the caller's thread instead.
 */
#include "core/BackgroundSave.h"

#include <utility>

#include "core/SaveFile.h"

namespace gw {

namespace {
bool saveText(const std::string& path, const std::string& text) {
    return saveTextFile(path, [&text] { return text; });
}
}  // namespace

BackgroundSave::BackgroundSave() : BackgroundSave(&saveText) {}

BackgroundSave::BackgroundSave(Write write) : write(std::move(write)) {}

void BackgroundSave::start() { writer.start(); }

void BackgroundSave::save(std::string path, std::string text) {
    std::unique_lock<std::mutex> lock(mutex);
    if (!writer.running()) {
        // Copied under the lock, so a useWrite() call meanwhile cannot change the function while
        // it runs; the disk write itself holds no lock.
        const Write writeNow = write;
        lock.unlock();
        writeNow(path, text);
        return;
    }
    jobs.push_back({std::move(path), std::move(text)});
    lock.unlock();
    writer.wake();
}

void BackgroundSave::finish() {
    std::unique_lock<std::mutex> lock(mutex);
    allWritten.wait(lock, [this] { return jobs.empty(); });
}

// Saves asked before the stop are still written: a disable waits for them.
void BackgroundSave::stop() { writer.stop(); }

std::optional<std::string> BackgroundSave::textOnItsWay(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex);
    // Newest first: when two saves of one path wait, the later text is the one a read must find.
    for (auto job = jobs.rbegin(); job != jobs.rend(); ++job)
        if (job->path == path) return job->text;
    return std::nullopt;
}

void BackgroundSave::useWrite(Write replacement) {
    std::lock_guard<std::mutex> lock(mutex);
    write = replacement ? std::move(replacement) : Write(&saveText);
}

void BackgroundSave::writeWaiting() {
    std::unique_lock<std::mutex> lock(mutex);
    while (!jobs.empty()) {
        // The job stays listed while it is written; only this thread removes it.
        const Job& job = jobs.front();
        // Copied for each job, so a replacement set by useWrite() applies from the next job on.
        const Write writeNow = write;
        lock.unlock();
        writeNow(job.path, job.text);
        lock.lock();
        jobs.pop_front();
    }
    allWritten.notify_all();
}

BackgroundSave& profileSaves() {
    static BackgroundSave saves;
    return saves;
}

}  // namespace gw
