// The diagnostic window (log, status, datarefs). The main object owns it. It
// keeps its state and draws no pages.
#pragma once
#include "ui/XPImgWindow.h"

class DebugWindow : public XPImgWindow {
public:
    explicit DebugWindow(WndMode mode);
    void buildInterface() override {}

    // 0 DEBUG, 1 INFO, 2 ERROR: which log lines the log page shows.
    int displayLevel = 1;
};
