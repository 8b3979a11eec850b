// The plug-in's own cost of drawing one window each simulator frame: a
// visible 600 x 400 window with text and buttons, its Dear ImGui frame and the
// draw callback's OpenGL submission. The host discards the primitives, so
// Mesa's software rasterising is not counted (the simulator's GPU does that);
// a frame with the window hidden gives the host's own share, and a frame that
// rasterises is shown for comparison. The simulator draws every frame: aim for
// under 150 us per window. The debug window's log page over a log of 100,000
// lines: aim for under 200 us per frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include "bench/BenchMain.h"
#include "core/Log.h"
#include "simhost/Host.h"
#include "ui/DebugWindow.h"
#include "ui/WidgetHelpers.h"
#include "ui/WindowInstances.h"
#include "ui/XPImgWindow.h"

namespace {

class BenchWindow : public XPImgWindow {
public:
    BenchWindow() : XPImgWindow(WndMode::Free, WndStyle::Decorated, WndRect{200, 800, 800, 400}) {
        SetWindowTitle("Glideward: Benchmark");
    }
    void buildInterface() override {
        ImGui::TextUnformatted("Touchdown");
        ImGui::Separator();
        for (int line = 0; line < 8; ++line)
            ImGui::Text("Touchdown %d: -%d fpm, %.2f G, %d m past the threshold", line + 1, 120 + line * 7,
                        1.18 + line * 0.01, 310 + line * 12);
        ImGui::TextAligned(ImGui::Center, "Requirements met");
        if (ImGui::ButtonTooltip("\uf0c7 Apply + Save", "Saves the profile", KeepColor, IM_COL32(100, 0, 0, 255),
                                 ImVec2(200, 0)))
            ++presses;
        ImGui::SameLine();
        if (ImGui::ButtonTooltip("Discard", "Forgets the changes")) ++presses;
        if (ImGui::SmallButtonTooltip("Clear", "Clears the whole log")) ++presses;
        ImGui::SameLine();
        if (ImGui::SmallButtonTooltip("Copy", "Copies the whole log to clipboard")) ++presses;
        if (ImGui::ButtonIcon("\uf104", "Previous page")) ++presses;
        ImGui::SameLine();
        if (ImGui::ButtonIcon("\uf105", "Next page", true)) ++presses;
    }
    int presses = 0;
};

struct World {
    std::unique_ptr<BenchWindow> window;
    std::unique_ptr<DebugWindow> debugWindow;
};

constexpr int kLogLines = 100000;

// A log as a long session leaves it: mostly INFO and DEBUG lines, some errors.
void fillLog() {
    std::lock_guard<std::mutex> lock(logMutex());
    log_vector.assign(1, "Glideward(1.3.3):");
    for (int n = 0; n < kLogLines; ++n) {
        const char* level = n % 50 == 0 ? "[ERROR]" : n % 3 == 0 ? "[DEBUG]" : "[INFO]";
        log_vector.push_back("12:" + std::to_string(10 + n / 6000 % 50) + ":" + std::to_string(10 + n / 100 % 50) +
                             ".250000 Glideward " + level + " Recorder: sample " + std::to_string(n) +
                             " appended, next call in 0.020000 s\n");
    }
}

World& world() {
    static World w = [] {
        simhost::Host& host = simhost::Host::instance();
        host.reset();
        host.makeTemporarySimRoot();
        simhost::InProcessPlugin self;
        self.name = "Glideward";
        host.addInProcessPlugin(self);
        if (!XPImgWindowInit()) std::fprintf(stderr, "the simulator's text font did not load\n");
        World result;
        result.window = std::make_unique<BenchWindow>();
        result.window->SetVisible(true);
        result.debugWindow = buildWindow<DebugWindow>(WndMode::Free);
        host.runFrames(10);  // laid out, Mesa's shaders built
        host.drawWindows();
        return result;
    }();
    return w;
}

void BM_VisibleWindowFrame(benchmark::State& state) {
    World& w = world();
    w.window->SetVisible(true);
    for (auto _ : state) simhost::Host::instance().runFrames(1);
}
BENCHMARK(BM_VisibleWindowFrame);

void BM_HostFrameWindowHidden(benchmark::State& state) {
    World& w = world();
    w.window->SetVisible(false);
    for (auto _ : state) simhost::Host::instance().runFrames(1);
    w.window->SetVisible(true);
}
BENCHMARK(BM_HostFrameWindowHidden);

// The debug window's log page (600 x 445) over a log of 100,000 lines, at its
// INFO level, with nothing else visible.
void BM_DebugLogPageFrame(benchmark::State& state) {
    World& w = world();
    w.window->SetVisible(false);
    fillLog();
    w.debugWindow->SetVisible(true);
    simhost::Host::instance().runFrames(3);  // the rows read, laid out
    for (auto _ : state) simhost::Host::instance().runFrames(1);
    w.debugWindow->SetVisible(false);
    w.window->SetVisible(true);
}
BENCHMARK(BM_DebugLogPageFrame);

void BM_WindowRasterisedByMesa(benchmark::State& state) {
    World& w = world();
    w.window->SetVisible(true);
    for (auto _ : state) simhost::Host::instance().drawWindows();
}
BENCHMARK(BM_WindowRasterisedByMesa);

}  // namespace

int main(int argc, char** argv) {
    return gw::bench::runWithHeadline(argc, argv, "BM_VisibleWindowFrame",
                                      "one frame of a visible window with text and buttons (interface and GL submission)");
}
