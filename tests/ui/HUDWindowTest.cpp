// The approach monitor's head-up window drawn by the headless simulator: the
// grey heading when opened by hand outside an approach, the monitor's lines
// centred in their colours inside a frame of the most severe colour while the
// real monitor (its worker thread included) judges a descent, and the frame
// colour handed over whole from another thread.
#include <atomic>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "MonitorWindowSupport.h"
#include "SameColour.h"
#include "rules/AircraftConfig.h"
#include "ui/HUDWindow.h"

using nlohmann::ordered_json;

namespace {

using namespace monitorwindows;

const char* const kWarning = "hudtest/warning";  // 1: the Warning requirement "Speed" fails
const char* const kCaution = "hudtest/caution";  // 1: the Caution requirement "Sink rate" fails

const ImVec4 kOrange(0.89f, 0.32f, 0.03f, 1.0f);
const ImVec4 kYellow(1.0f, 1.0f, 0.0f, 1.0f);
const ImVec4 kGreen(0.2f, 0.9f, 0.2f, 1.0f);
const ImVec4 kWhite(1.0f, 1.0f, 1.0f, 1.0f);
const ImVec4 kGrey(0.6f, 0.6f, 0.6f, 1.0f);

ordered_json requirement(const std::string& name, int type, const std::string& condition) {
    return {{"name", name}, {"type", type}, {"primaryCondition", condition}};
}

class HudWindowTest : public MonitorWindowTest {
protected:
    void SetUp() override {
        MonitorWindowTest::SetUp();
        hostdata::defineFloat(kWarning, 0);
        hostdata::defineFloat(kCaution, 0);
        // Two groups: "Sink" with a Caution, then "Speed" with a Warning.
        std::lock_guard<std::mutex> lock(profileMutex());
        *AircraftConfig::Instance() = AircraftConfig("A320", "HUD tests", false);
        AircraftConfig::Instance()->requirementGroups.clear();
        for (const ordered_json& g :
             {ordered_json{{"name", "Sink"}, {"requirements", {requirement("Sink rate", 1, "$hudtest/caution == 0")}}},
              ordered_json{{"name", "Speed"}, {"requirements", {requirement("Speed", 2, "$hudtest/warning == 0")}}}})
            AircraftConfig::Instance()->requirementGroups.emplace_back(g, false);
    }

    static HUDWindow& window() { return *HUDWindow::Instance(); }

    // The share of the frame's pixels (5 boxels inside each edge) that have
    // the colour.
    double frameShare(const simhost::WindowView& v, const Rgb& colour) const {
        const int width = v.right - v.left, height = v.top - v.bottom;
        int matching = 0, all = 0;
        auto at = [&](int x, int y) {
            ++all;
            matching += near(host().pixel(v.left + x, v.top - 1 - y), colour, 12);
        };
        for (int x = 8; x < width - 8; ++x) {
            at(x, 5);
            at(x, height - 6);
        }
        for (int y = 8; y < height - 8; ++y) {
            at(5, y);
            at(width - 6, y);
        }
        return static_cast<double>(matching) / all;
    }
};

TEST_F(HudWindowTest, OpenedByHandOutsideAnApproachItShowsTheGreyHeadingAndNoFrame) {
    window().flash(kOrange);  // a colour from an earlier approach
    window().show(true);
    host().runFrames(2);  // the first frame fits the height
    drawAndKeep(window(), "approach-monitor-by-hand");

    const simhost::WindowView v = view(window());
    EXPECT_EQ(v.right - v.left, 260);
    EXPECT_LT(v.top - v.bottom, 40) << "fitted to one small line";
    const Band heading = band(v, rgbOf(kGrey), 25);
    EXPECT_GT(heading.pixels, 20);
    EXPECT_NEAR(heading.centre(), 130, 4) << "centred";
    EXPECT_EQ(frameShare(v, rgbOf(kOrange)), 0.0);
    EXPECT_EQ(band(v, rgbOf(kOrange), 40).pixels, 0);
}

// A descent at 700 ft/min through 1200 ft: (what fails) -> the lines in
// their colours, top to bottom, and the frame's colour.
TEST_F(HudWindowTest, DuringAnApproachTheLinesAreCentredInTheirColoursInsideAFrameOfTheMostSevere) {
    struct Row {
        const char* what;
        bool warning;
        bool caution;
        std::vector<std::pair<ImVec4, std::string>> lines;
        ImVec4 frame;
        const char* picture;
    };
    const Row rows[] = {
        {"a Caution and a Warning fail", true, true, {{kYellow, "Sink rate"}, {kOrange, "Speed"}}, kOrange,
         "approach-monitor-warning"},
        {"a Caution fails", false, true, {{kYellow, "Sink rate"}}, kYellow, "approach-monitor-caution"},
        {"nothing fails", false, false, {{kGreen, "----- STABLE -----"}}, kGreen, "approach-monitor-stable"},
    };
    ApproachMonitor* monitor = ApproachMonitor::Instance();
    monitor->start();
    host().runFor(10.0);
    host().set("sim/flightmodel/position/vh_ind_fpm", -700);
    host().set("kelvo/glideward/position/altitude_agl_ft", 1200);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        host().set(kWarning, r.warning ? 1 : 0);
        host().set(kCaution, r.caution ? 1 : 0);
        auto shows = [&] {
            const auto lines = monitor->getMonitorMessages();
            if (!window().GetVisible() || !monitor->showHud || lines.size() != r.lines.size()) return false;
            // The pass hands the window its frame colour just after its lines.
            if (!sameColour(window().getFlashColour(), r.frame)) return false;
            for (std::size_t i = 0; i < lines.size(); ++i)
                if (lines[i].text != r.lines[i].second) return false;
            return true;
        };
        ASSERT_TRUE(runUntil(shows));
        EXPECT_FALSE(window().openedByHand);
        host().runFrames(1);  // the window's frame with these lines
        drawAndKeep(window(), r.picture);

        const simhost::WindowView v = view(window());
        EXPECT_GT(frameShare(v, rgbOf(r.frame)), 0.9);
        int previousRow = -1;
        for (const auto& [colour, text] : r.lines) {
            SCOPED_TRACE(text);
            const Band line = band(v, rgbOf(colour), 40);
            EXPECT_GT(line.pixels, 20);
            EXPECT_GT(line.firstRow, previousRow) << "below the line before";
            EXPECT_NEAR(line.centre(), 130, 4) << "centred";
            previousRow = line.lastRow;
        }
        EXPECT_EQ(band(v, rgbOf(kGrey), 25).pixels, 0) << "no heading";
    }
}

TEST_F(HudWindowTest, TheFrameColourFromAnotherThreadIsNeverTorn) {
    window().show(true);
    ApproachMonitor::Instance()->showHud = true;  // the frame is drawn every frame
    // The worker flashes until the window has drawn and read 200 frames, so
    // that reads and writes overlap however the threads are scheduled.
    constexpr int kReads = 200;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int i = 0; !done; ++i) window().flash(i % 2 ? kOrange : kGreen);
    });
    int torn = 0;
    for (int read = 0; read < kReads; ++read) {
        host().runFrames(1);
        const ImVec4 c = window().getFlashColour();
        const bool whole = sameColour(c, kOrange) || sameColour(c, kGreen) || sameColour(c, kWhite);
        if (!whole) {
            ADD_FAILURE() << c.x << " " << c.y << " " << c.z << " " << c.w;
            ++torn;
        }
    }
    done = true;
    worker.join();
    EXPECT_EQ(torn, 0);
    ApproachMonitor::Instance()->showHud = false;
}

}  // namespace
