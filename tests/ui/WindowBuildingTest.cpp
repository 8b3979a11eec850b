// Windows built while another window's frame runs (a reload that greets the
// pilot, a button that opens another window): the running frame keeps its
// own interface to the end, and from the next frame on both windows draw.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "InterfaceCapture.h"
#include "WindowTestSupport.h"
#include "ui/DebugWindow.h"
#include "ui/DetailedReportWindow.h"
#include "ui/HUDWindow.h"
#include "ui/PreferencesWindow.h"
#include "ui/ReportWindow.h"
#include "ui/SplashWindow.h"
#include "ui/TouchdownIndicatorWindow.h"
#include "ui/WelcomeWindow.h"
#include "ui/WindowInstances.h"

namespace {

// A plug-in window that counts its frames, notes whether each ended in the
// interface context it began in, and runs `during` once, inside its next
// frame, before its own interface.
template <typename Window>
class Building : public Window {
public:
    using Window::Window;

    void buildInterface() override {
        ImGuiContext* own = ImGui::GetCurrentContext();
        if (during) {
            const std::function<void()> build = std::move(during);
            during = nullptr;
            build();
        }
        Window::buildInterface();
        keptOwnContext = keptOwnContext && ImGui::GetCurrentContext() == own;
        ++frames;
    }

    std::function<void()> during;
    int frames = 0;
    bool keptOwnContext = true;
};

template <typename... Windows>
struct Kinds {};
using EveryWindow = Kinds<PreferencesWindow, ReportWindow, DetailedReportWindow, DebugWindow, HUDWindow,
                          TouchdownIndicatorWindow, SplashWindow, WelcomeWindow>;

template <typename Window>
struct Kind {
    using type = Window;
};

template <typename Visit, typename... Windows>
void forEachKind(Kinds<Windows...>, Visit&& visit) {
    (visit(Kind<Windows>{}), ...);
}

class WindowBuilding : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        resetWindowInputs();
    }
    void TearDown() override {
        destroyWindows();
        resetWindowInputs();
        WindowTest::TearDown();
    }
};

TEST_F(WindowBuilding, AWindowBuiltInsideAnotherWindowsFrameLeavesThatFrameItsInterfaceAndBothDraw) {
    forEachKind(EveryWindow{}, [&](auto outerKind) {
        using Outer = typename decltype(outerKind)::type;
        forEachKind(EveryWindow{}, [&](auto innerKind) {
            using Inner = typename decltype(innerKind)::type;
            auto outer = buildWindow<Building<Outer>>(WndMode::Free);
            outer->SetVisible(true);
            host.runFrames(1);
            std::unique_ptr<Building<Inner>> inner;
            outer->during = [&] {
                inner = buildWindow<Building<Inner>>(WndMode::Free);
                inner->SetVisible(true);
            };
            host.runFrames(1);
            const std::string pair = inner ? inner->GetWindowTitle() + " built in " + outer->GetWindowTitle() : "";
            ASSERT_TRUE(inner) << outer->GetWindowTitle() << " drew no frame";
            EXPECT_TRUE(outer->keptOwnContext) << pair;
            EXPECT_EQ(outer->frames, 2) << pair;
            EXPECT_EQ(inner->frames, 0) << pair << ": it draws from the next frame";
            host.runFrames(2);
            EXPECT_EQ(outer->frames, 4) << pair;
            EXPECT_EQ(inner->frames, 2) << pair;
            EXPECT_TRUE(outer->keptOwnContext && inner->keptOwnContext) << pair;
        });
    });
    EXPECT_EQ(host.faults(), std::vector<std::string>{});
}

}  // namespace
