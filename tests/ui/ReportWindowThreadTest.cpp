// The report windows draw while an analysis thread hands reports over: each
// frame reads the recorder's list only under its lock (ThreadSanitizer checks
// it), and the windows show the reports as they arrive.
#include <thread>

#include "ReportWindowTestSupport.h"
#include "ui/DetailedReportWindow.h"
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

}  // namespace
