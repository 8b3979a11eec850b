// The report store at start-up, on the simulator's thread: a reports folder of
// 1,000 landings read, parsed, hash-checked, de-duplicated and sorted.
#include <algorithm>
#include <boost/uuid/random_generator.hpp>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "analysis/Recorder.h"
#include "bench/BenchMain.h"
#include "analysis/Report.h"
#include "analysis/ReportFolder.h"
#include "core/GeneralConfig.h"
#include "core/HostDatarefs.h"

namespace fs = std::filesystem;

namespace {

// Writes 1,000 copies of a landing report fixture into a temporary simulator root, each with a
// fresh id and its touchdowns moved back by up to two years, then times the recorder's whole
// report-store load against reading each file alone. One untimed load warms the file cache first,
// and each of the five runs clears the recorder's list before loading it again. The final list is
// checked under the recorder's reports lock, and the program exits with 1 unless it has 1,000
// entries and all are valid.
constexpr int kReports = 1000;
constexpr int kRuns = 5;

// Landings on random days of two years, saved as the analysis saves them.
void fillReportsFolder() {
    Report landing;
    // Every copy is made from this report, so a fixture that fails to load or is not valid ends
    // the program at once.
    if (!landing.load(std::string(GW_FIXTURES_DIR) + "/reports/landing.report") || !landing.valid) {
        std::fprintf(stderr, "cannot read the landing report fixture\n");
        std::exit(1);
    }
    std::mt19937 random(42);
    boost::uuids::random_generator ids;
    for (int i = 0; i < kReports; ++i) {
        Report report = landing;
        report.analysis.id = ids();
        // random() % 1,051,200 gives 0 to 1,051,199 minutes: 525,600 moves each touchdown back 365
        // days, and seed 42 gives the same shifts on every run.
        const auto shift = boost::posix_time::minutes(static_cast<long>(random() % (2 * 365 * 24 * 60)));
        for (Touchdown& t : report.analysis.touchdowns) t.timestamp.time -= shift;
        if (!report.save()) std::exit(1);
    }
}

double secondsOf(void (*work)()) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void clearList() { Recorder::Instance()->clearReports(); }

// Times only the per-file load, with the result of each load discarded and no store list kept.
void loadEachFile() {
    for (const std::string& name : getAllFiles(gw::kReportsFolder, ".report")) {
        Report report;
        report.load(gw::kReportsFolder + name);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // An answer here means the program ends with that code without measuring.
    if (const std::optional<int> end = gw::bench::takeNoArguments(argc, argv)) return *end;
    hostdata::reset();
    hostdata::defineBuiltinDatarefs();
    const fs::path root = hostdata::host().makeTemporarySimRoot();
    fs::create_directories(root / "Output/preferences/Glideward");
    GeneralConfig::Instance()->setUserID("2f1e7a52-3c4b-4d6e-8f70-9a1b2c3d4e5f");
    fillReportsFolder();
    std::uintmax_t bytes = 0;
    // Summed sizes give the average file size that is printed later.
    for (const auto& entry : fs::directory_iterator(gw::kReportsFolder)) bytes += entry.file_size();

    std::vector<double> store, files;
    Recorder::Instance()->loadOldReports();  // warms the file cache
    for (int run = 0; run < kRuns; ++run) {
        // Each timed store load starts from an empty list.
        clearList();
        store.push_back(secondsOf([] { Recorder::Instance()->loadOldReports(); }));
        files.push_back(secondsOf(loadEachFile));
    }
    std::size_t listed = 0, valid = 0;
    {
        std::lock_guard<std::mutex> lock(Recorder::Instance()->reportsLock);
        listed = Recorder::Instance()->finishedReports.size();
        for (const Report& report : Recorder::Instance()->finishedReports) valid += report.valid;
    }
    if (listed != kReports || valid != kReports) {
        std::fprintf(stderr, "listed %zu reports, %zu valid\n", listed, valid);
        return 1;
    }
    std::printf("reports: %d files, %.1f KB each\n", kReports, static_cast<double>(bytes) / kReports / 1024);
    std::printf("read, parse and hash check alone: %.3f ms per report\n", gw::bench::median(files) * 1e3 / kReports);
    std::printf("whole store: %.0f ms for %d reports (median of %d runs)\n", gw::bench::median(store) * 1e3, kReports, kRuns);
    std::printf("report store load: %.3f ms per report\n", gw::bench::median(store) * 1e3 / kReports);
    return 0;
}
