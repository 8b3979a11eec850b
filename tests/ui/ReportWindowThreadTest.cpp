// The report windows draw while an analysis thread hands reports over: each
// frame reads the recorder's list only under its lock (ThreadSanitizer checks
// it), and the windows show the reports as they arrive, a report the analysis
// could not save included.
#include <filesystem>
#include <fstream>
#include <thread>

#include "LogWatch.h"
#include "ReportWindowTestSupport.h"
#include "analysis/Tape.h"
#include "ui/Colours.h"
#include "ui/DetailedReportWindow.h"
#include "ui/ReportView.h"
#include "ui/ReportWindow.h"

using namespace reportwindowtest;

namespace {

class ReportWindowsWhileReportsArrive : public ReportWindowTest {
protected:
    void destroyWindows() override {
        shortWindow.reset();
        detailedWindow.reset();
    }
    std::unique_ptr<Captured<ReportWindow>> shortWindow;
    std::unique_ptr<Captured<DetailedReportWindow>> detailedWindow;
};

TEST_F(ReportWindowsWhileReportsArrive, EveryFrameReadsTheListUnderItsLock) {
    shortWindow = std::make_unique<Captured<ReportWindow>>();
    detailedWindow = std::make_unique<Captured<DetailedReportWindow>>();
    shortWindow->show(9999);
    detailedWindow->showLastPage(9999);
    constexpr int kReports = 40;
    std::thread analysis([] {
        for (int i = 0; i < kReports; ++i) {
            Report report = completeLanding();
            report.analysis.touchdown_combined.fpm_agl.max = static_cast<float>(-100 - i);
            Recorder* recorder = Recorder::Instance();
            {
                std::lock_guard<std::mutex> lock(recorder->reportsLock);
                recorder->finishedReports.push_back(std::move(report));
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    while (listed() < kReports) host.runFrames(1);
    analysis.join();
    host.runFrames(2);
    EXPECT_TRUE(shortWindow->drew("-139 fpm / +1.20 G")) << shortWindow->texts;
    EXPECT_TRUE(detailedWindow->drew("/ 40")) << detailedWindow->texts;
}

// The reports folder is a file: the automatic save fails. Both windows say
// so in red, and the detailed one offers its save button (automatic saving
// is on) until a save succeeds.
TEST_F(ReportWindowsWhileReportsArrive, AReportTheAnalysisCouldNotSaveSaysSoUntilASaveSucceeds) {
    const std::string folder = simRoot + "/Output/preferences/Glideward/reports";
    std::ofstream(folder) << "not a folder";
    ASSERT_TRUE(GeneralConfig::Instance()->reportAutoSave);
    shortWindow = std::make_unique<Captured<ReportWindow>>();
    detailedWindow = std::make_unique<Captured<DetailedReportWindow>>();
    shortWindow->show(9999);
    detailedWindow->showLastPage(9999);
    LogWatch log;
    Tape tape;
    tape.handOver.anonymousUsageData = false;
    tape.report = completeLanding();
    std::thread analysis([&] { tape.postProcessReport(tape.report); });
    analysis.join();
    EXPECT_EQ(log.count("[ERROR] Exception in (bool Report::save())"), 1) << log.dump();

    const char* const notSaved = "[ERROR] Report not saved. See log for details.";
    const char* const saveButton = "\uf0c7";
    host.runFrames(2);
    EXPECT_TRUE(shortWindow->drew(notSaved)) << shortWindow->texts;
    EXPECT_TRUE(detailedWindow->drew(notSaved)) << detailedWindow->texts;
    ASSERT_TRUE(detailedWindow->drew(saveButton)) << detailedWindow->texts;
    picture(*shortWindow, "short-report-not-saved");
    EXPECT_GT(pixelsOf(*shortWindow, colour::red), 50);

    // The save button is the toolbar's first item; the folder is still a file.
    const simhost::WindowView v = view(*detailedWindow);
    host.click(v.left + 12, v.top - 19);
    host.moveMouse(v.left + 200, v.bottom + 20);
    host.runFrames(1);
    EXPECT_TRUE(detailedWindow->drew(notSaved)) << "a failed save changes nothing";
    EXPECT_TRUE(detailedWindow->drew(saveButton));

    std::filesystem::remove(folder);
    host.click(v.left + 12, v.top - 19);
    host.moveMouse(v.left + 200, v.bottom + 20);
    host.runFrames(2);
    EXPECT_TRUE(std::filesystem::exists(folder + "/6f9619ff-8b86-4011-b42d-00cf4fc964ff.report"));
    EXPECT_FALSE(shortWindow->drew(notSaved)) << shortWindow->texts;
    EXPECT_FALSE(detailedWindow->drew(notSaved)) << detailedWindow->texts;
    EXPECT_FALSE(detailedWindow->drew(saveButton)) << "saved: the setting decides again";
    EXPECT_TRUE(detailedWindow->drew("1 / 1"));
}

}  // namespace
