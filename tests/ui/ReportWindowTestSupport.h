// The report windows built in this process and hosted by the headless
// simulator: a fresh host in a temporary simulator folder with the shared
// fonts, the recorder's list filled with small reports written here, the
// texts a window drew in its last frame (Dear ImGui's text log), the pixels of
// a colour in its rectangle, and its picture kept in the build tree.
#pragma once
#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/uuid/string_generator.hpp>
#include <cmath>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "analysis/Recorder.h"
#include "analysis/Report.h"
#include "core/GeneralConfig.h"
#include "core/HostDatarefs.h"
#include "imgui_internal.h"
#include "simhost/Host.h"
#include "support/ComponentState.h"
#include "ui/XPImgWindow.h"

namespace reportwindowtest {

// A report window whose last frame's texts are kept; `during` runs inside its
// frame, after the window's own content. A tooltip ends the log (Dear ImGui
// stops logging at the end of any top-level window): keep the mouse off
// items whose texts a test reads.
template <typename Window>
class Captured : public Window {
public:
    explicit Captured(WndMode mode = WndMode::Free) : Window(mode) {}
    void buildInterface() override {
        // Depth 0: logging must not open collapsed sections.
        ImGui::LogToBuffer(0);
        try {
            Window::buildInterface();
            if (during) during();
        } catch (...) {
            ImGui::LogFinish();
            throw;
        }
        texts = ImGui::GetCurrentContext()->LogBuffer.c_str();
        ImGui::LogFinish();
    }
    bool drew(const std::string& text) const { return texts.find(text) != std::string::npos; }

    std::string texts;
    std::function<void()> during;
};

inline Touchdown touchdown(const char* iso, float fpm, float g, float centerline, float threshold) {
    Touchdown t;
    t.timestamp.time = boost::posix_time::from_iso_extended_string(iso);
    t.kias = 138;
    t.centerline_dist = centerline;
    t.threshold_dist = threshold;
    t.fpm_agl = fpm;
    t.g_vertical = g;
    t.bank = 1.5f;
    t.wind_dir = -268.9f;
    t.wind_kn = 12.3f;
    t.pitch_gnd = 3.5f;
    t.crab = -0.8f;
    t.elevation = 80;
    return t;
}

inline RequirementGroupResult groupResult(const char* name, std::optional<bool> primary, int type,
                                          const char* description = "", const char* error = "") {
    RequirementGroupResult g;
    g.name = name;
    g.primary = primary;
    g.type = type;
    g.description = description;
    g.error = error;
    return g;
}

inline XPNavAid navaid(int type, const char* ident, const char* name) {
    XPNavAid n;
    n.type = type;
    n.ident = ident;
    n.name = name;
    return n;
}

// A complete ILS landing on runway 27R of XGAA with one touchdown at -180 fpm,
// 1.20 G, 12 m right of the centre line, its Warning group passed.
inline Report completeLanding(const char* id = "6f9619ff-8b86-4011-b42d-00cf4fc964ff") {
    Report report;
    report.version = semver::version(1, 3, 3);
    Analysis& a = report.analysis;
    a.id = boost::uuids::string_generator()(id);
    a.aircraft = AircraftConfig("A320", "Glideward", false);
    a.apt.type = 1;
    a.apt.icao = "XGAA";
    a.rwy.begin.name = "27R";
    a.rwy.useable = 3000;
    a.rwy.tdz = 900;
    Approach app;
    app.nav = {navaid(4, "IGAA", "ILS-cat-I"), navaid(6, "IGAA", "GS")};
    app.checkHeight = CheckHeight("ILS", 1000, "1", "Stabilised by 1000 ft");
    app.loc_dev.max = 0.35f;
    app.gs_dev.max = 0.5f;
    app.sinkrate = {-640, -820};
    app.kias = {138, 141.3f};
    app.crossing_height = 52.5f;
    a.app = app;
    a.touchdowns = {touchdown("2024-05-01T14:06:41.500000", -180, 1.2f, 12.0f, 305.5f)};
    a.touchdown_combined.from_vector(a.touchdowns);
    Rollout rollout;
    rollout.centerline_dist.max = 4.2f;
    rollout.pitch.max = 4.0f;
    rollout.landing_dist50 = 1650;
    rollout.roll_dist = 1200;
    rollout.rwy_remaining = 1494;
    a.rollout = rollout;
    report.messages = {groupResult("Gear down", true, 2, "Gear down by 1000 ft"),
                       groupResult("Speed window", false, 1, "Within 10 kn of Vapp")};
    return report;
}

class ReportWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        hostdata::resetAsPlugin();
        simRoot = host.simRoot();
        std::filesystem::create_directories(simRoot + "/Output/preferences/Glideward");
        ASSERT_TRUE(XPImgWindowInit());
        gwtest::resetComponents();
        GeneralConfig::Instance()->init(simRoot + "/Output/preferences/Glideward/general.cfg");
        GeneralConfig::Instance()->setUserID("2f1e7a52-3c4b-4d6e-8f70-9a1b2c3d4e5f");
    }
    void TearDown() override {
        list({});
        destroyWindows();
        XPImgWindowCleanup();
        gwtest::resetComponents();
        EXPECT_EQ(host.offMainThreadCalls(), std::vector<std::string>{});
        EXPECT_EQ(host.faults(), std::vector<std::string>{});
        host.reset();
    }
    virtual void destroyWindows() = 0;

    static void list(std::vector<Report> reports) {
        Recorder* recorder = Recorder::Instance();
        std::lock_guard<std::mutex> lock(recorder->reportsLock);
        recorder->finishedReports = std::move(reports);
    }
    static std::size_t listed() { return Recorder::Instance()->reportCount(); }

    simhost::WindowView view(const ImgWindow& w) const { return *host.window(w.GetWindowId()); }

    // Pixels of the window's rectangle within 3 of the colour in each channel,
    // as the last drawWindows() left them.
    int pixelsOf(const ImgWindow& w, const ImVec4& colour) const {
        const simhost::WindowView v = view(w);
        auto near = [](std::uint8_t channel, float wanted) {
            return std::abs(static_cast<int>(channel) - static_cast<int>(std::lround(wanted * 255))) <= 3;
        };
        int count = 0;
        for (int x = v.left; x < v.right; ++x)
            for (int y = v.bottom; y < v.top; ++y) {
                const simhost::Pixel p = host.pixel(x, y);
                count += near(p.r, colour.x) && near(p.g, colour.y) && near(p.b, colour.z);
            }
        return count;
    }

    // Draws the screen and keeps the window's picture in the build tree for a
    // person to look at.
    void picture(const ImgWindow& w, const std::string& name) {
        host.drawWindows();
        std::filesystem::create_directories(GW_TEST_ARTEFACTS_DIR);
        EXPECT_TRUE(host.writeWindowPng(w.GetWindowId(), std::string(GW_TEST_ARTEFACTS_DIR) + "/" + name + ".png"));
    }

    simhost::Host& host = simhost::Host::instance();
    std::string simRoot;
};

}  // namespace reportwindowtest
