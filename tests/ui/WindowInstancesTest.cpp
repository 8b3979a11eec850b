// The table of process-wide windows: the plug-in's stop destroys every window
// of the table that was built, in the table's order, and a later start builds
// them afresh.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WindowTestSupport.h"
#include "ui/DetailedReportWindow.h"
#include "ui/HUDWindow.h"
#include "ui/PreferencesWindow.h"
#include "ui/ReportWindow.h"
#include "ui/SplashWindow.h"
#include "ui/TouchdownIndicatorWindow.h"
#include "ui/WelcomeWindow.h"
#include "ui/WindowInstances.h"

namespace {

// Filled by destructors, in the order they run.
std::vector<std::string> destroyed;

// Its only effect is to log its letter when destroyed, so the test can read the order in which the
// table destroyed its entries.
template <char Name>
struct Recorded {
    ~Recorded() { destroyed.push_back(std::string(1, Name)); }
};
using A = Recorded<'A'>;
using B = Recorded<'B'>;
using C = Recorded<'C'>;
using D = Recorded<'D'>;
using Table = WindowList<C, A, D, B>;

// Returns the table's instance of Window, building it on the first call.
template <typename Window>
Window* build() {
    return WindowInstance<Window, Table>::get();
}

// The build order A, B, C differs from the table's order C, A, D, B. Destruction follows the table
// and skips D, which was never built, and then clears the entries so a second pass does nothing.
TEST(WindowTable, DestroysTheBuiltWindowsInTheTablesOrderWhateverTheOrderTheyWereBuiltIn) {
    destroyed.clear();
    build<A>();
    build<B>();
    build<C>();  // D is never built
    destroyInOrder(Table{});
    EXPECT_EQ(destroyed, (std::vector<std::string>{"C", "A", "B"}));
    EXPECT_EQ((WindowInstance<A, Table>::existing()), nullptr);
    EXPECT_EQ((WindowInstance<D, Table>::existing()), nullptr);

    destroyed.clear();
    destroyInOrder(Table{});
    EXPECT_TRUE(destroyed.empty()) << "nothing is destroyed twice";
    A* again = build<A>();
    EXPECT_EQ((WindowInstance<A, Table>::existing()), again) << "a later start builds afresh";
    destroyInOrder(Table{});
    EXPECT_EQ(destroyed, std::vector<std::string>{"A"});
}

using ProcessWindowTable = WindowTest;

// Each Instance() call registers one simulator window with the host; after the stop none is left,
// and a later Instance() builds a new window whose host ID matches.
TEST_F(ProcessWindowTable, StopDestroysEveryProcessWindowWhileTheSimulatorRuns) {
    PreferencesWindow::Instance();
    WelcomeWindow::Instance();
    SplashWindow::Instance();
    DetailedReportWindow::Instance();
    ReportWindow::Instance();
    HUDWindow::Instance();
    TouchdownIndicatorWindow::Instance();
    EXPECT_EQ(host.windows().size(), 7u);

    destroyWindows();
    EXPECT_TRUE(host.windows().empty()) << "no simulator window is left for the unload";
    EXPECT_EQ(WindowInstance<PreferencesWindow>::existing(), nullptr);
    EXPECT_EQ(WindowInstance<TouchdownIndicatorWindow>::existing(), nullptr);

    ReportWindow* rebuilt = ReportWindow::Instance();
    EXPECT_EQ(host.windows().size(), 1u);
    EXPECT_EQ(host.windows()[0].id, rebuilt->GetWindowId());
    destroyWindows();
}

}  // namespace
