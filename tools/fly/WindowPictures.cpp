// Taking the pictures of the plug-in's windows.
#include "tools/fly/WindowPictures.h"

#include <algorithm>

namespace fly {
namespace {

// The plug-in's window titles. The approach monitor and the touchdown
// indicator share theirs; the plug-in builds the monitor's window first.
constexpr const char* kReportTitle = "Glideward: Report";
constexpr const char* kDetailedTitle = "Glideward: Detailed report";
constexpr const char* kHudTitle = "Glideward: HUD";
constexpr const char* kDetailedReportCommand = "Glideward/DetailedReport";

// The touchdown indicator shows long enough to be read after a second and
// three frames: its first frame lays it out, the next fit its height to the
// content, and the monitors refresh their lines twice a second.
constexpr double kReadableSeconds = 1.0;
constexpr int kReadableFrames = 3;

struct PluginWindows {
    const simhost::WindowView* report = nullptr;
    const simhost::WindowView* detailed = nullptr;
    const simhost::WindowView* monitor = nullptr;
    const simhost::WindowView* indicator = nullptr;
};

PluginWindows find(const std::vector<simhost::WindowView>& windows) {
    PluginWindows found;
    for (const simhost::WindowView& w : windows) {
        if (w.title == kReportTitle) found.report = &w;
        if (w.title == kDetailedTitle) found.detailed = &w;
        if (w.title == kHudTitle) (found.monitor ? found.indicator : found.monitor) = &w;
    }
    return found;
}

bool visible(const simhost::WindowView* w) { return w && w->visible; }

}  // namespace

void WindowPictures::follow(Shown& shown, bool isVisible, double now, int frame) {
    if (isVisible && !shown.visible) {
        shown.since = now;
        shown.sinceFrame = frame;
    }
    shown.visible = isVisible;
}

bool WindowPictures::readable(const Shown& shown, double now, int frame) const {
    return shown.visible && !shown.taken && now - shown.since >= kReadableSeconds - 1e-9 &&
           frame - shown.sinceFrame >= kReadableFrames;
}

void WindowPictures::take(simhost::Host& host, XPLMWindowID id, const char* name, Shown& shown) {
    shown.taken = true;
    if (!drawn_) host.drawWindows();
    drawn_ = true;
    const std::string path = folder_ + "/" + name;
    if (host.writeWindowPng(id, path))
        written_.push_back(path);
    else
        failures_.push_back("could not write " + path);
}

void WindowPictures::afterFrame(simhost::Host& host, const scenario::State& state) {
    const std::vector<simhost::WindowView> windows = host.windows();
    const PluginWindows w = find(windows);
    const double now = host.elapsedSeconds();
    const int frame = host.cycleNumber();
    drawn_ = false;
    follow(monitor_, visible(w.monitor), now, frame);
    follow(indicator_, visible(w.indicator), now, frame);
    follow(shortReport_, visible(w.report), now, frame);
    follow(detailedReport_, visible(w.detailed), now, frame);

    using scenario::Segment;
    const bool onFinal = state.segment == Segment::Approach || state.segment == Segment::Flare;
    // The approach monitor opens with its lines and may close again within a
    // second (its stable line shows for a moment): it is taken after the first
    // frame it shows, which fit its height to its lines, and so drawn at it.
    if (onFinal && monitor_.visible && !monitor_.taken)
        take(host, w.monitor->id, kApproachMonitorPicture, monitor_);
    if (state.segment == Segment::Rollout && readable(indicator_, now, frame))
        take(host, w.indicator->id, kTouchdownIndicatorPicture, indicator_);
    // The report windows are read as soon as they have their height.
    const auto laidOut = [&](const Shown& s) { return s.visible && !s.taken && frame - s.sinceFrame >= kReadableFrames; };
    if (laidOut(shortReport_)) {
        take(host, w.report->id, kShortReportPicture, shortReport_);
        // The pilot opens the detailed report on the newest page.
        if (!detailedReport_.visible && host.command(kDetailedReportCommand)) {
            host.commandOnce(kDetailedReportCommand);
            detailedOpened_ = true;
        }
    }
    if (laidOut(detailedReport_)) take(host, w.detailed->id, kDetailedReportPicture, detailedReport_);
}

bool WindowPictures::reportPicturesPending() const {
    if (!shortReport_.taken && shortReport_.visible) return true;
    return (shortReport_.taken || detailedReport_.visible) && !detailedReport_.taken &&
           (detailedReport_.visible || detailedOpened_);
}

}  // namespace fly
