// Pictures of the plug-in's windows, taken through the host at the moments a
// pilot sees them: the approach monitor on the final, the touchdown indicator
// in the rollout, the short report when it pops up and the detailed report
// opened on it as the pilot's toggle command opens it.
#pragma once
#include <string>
#include <vector>

#include "simhost/Host.h"
#include "tools/scenario/State.h"

namespace fly {

// The file names in the flight's folder.
constexpr const char* kApproachMonitorPicture = "approach-monitor.png";
constexpr const char* kTouchdownIndicatorPicture = "touchdown-indicator.png";
constexpr const char* kShortReportPicture = "short-report.png";
constexpr const char* kDetailedReportPicture = "detailed-report.png";

class WindowPictures {
public:
    explicit WindowPictures(std::string folder) : folder_(std::move(folder)) {}

    // After every frame: follows which of the plug-in's windows show and
    // takes a window's picture once it has shown long enough to be read.
    void afterFrame(simhost::Host& host, const scenario::State& state);

    // A report window showed and its pictures are not all taken yet.
    bool reportPicturesPending() const;
    // The short or the detailed report showed.
    bool reportShown() const { return shortReport_.taken || detailedReport_.taken; }
    // The pictures written, in the order taken (absolute paths).
    const std::vector<std::string>& written() const { return written_; }
    // Pictures that could not be written, with the reason.
    const std::vector<std::string>& failures() const { return failures_; }

private:
    // One window followed: since when (simulated time and frame) it shows.
    struct Shown {
        bool visible = false;
        double since = 0;
        int sinceFrame = 0;
        bool taken = false;
    };
    void follow(Shown& shown, bool visible, double now, int frame);
    bool readable(const Shown& shown, double now, int frame) const;
    void take(simhost::Host& host, XPLMWindowID id, const char* name, Shown& shown);

    std::string folder_;
    Shown monitor_, indicator_, shortReport_, detailedReport_;
    bool detailedOpened_ = false;
    bool drawn_ = false;  // the screen was drawn in this frame
    std::vector<std::string> written_;
    std::vector<std::string> failures_;
};

}  // namespace fly
