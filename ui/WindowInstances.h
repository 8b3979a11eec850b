// The process-wide windows behind the windows' Instance(): each is built on
// first use and all are destroyed together at the plug-in's stop, in the order
// of one table (ProcessWindows), while the simulator's OpenGL context still
// exists (not at unload, when it may be gone). A later start builds them afresh.
#pragma once
#include <memory>
#include <type_traits>
#include <utility>

#include "imgui.h"

// Builds a window. Its construction makes the window's own interface context
// current to set it up; the context that was current before is current again
// afterwards, so any code may build a window at any time, inside another
// window's frame too. The new window draws from the next frame on.
template <typename Window, typename... Arguments>
std::unique_ptr<Window> buildWindow(Arguments&&... arguments) {
    struct RestoreContext {
        ImGuiContext* context;
        ~RestoreContext() { ImGui::SetCurrentContext(context); }
    } restore{ImGui::GetCurrentContext()};
    return std::make_unique<Window>(std::forward<Arguments>(arguments)...);
}

// Window types in the order they are destroyed.
template <typename... Windows>
struct WindowList {
    template <typename Window>
    static constexpr bool holds = (std::is_same_v<Window, Windows> || ...);
};

// Every process-wide window, one row each (the row also declares the class),
// in the order the plug-in's stop destroys them. A window missing here cannot
// be built through WindowInstance, so none is left for the unload. The debug
// window is not one of them: the main object owns it.
using ProcessWindows = WindowList<
    class PreferencesWindow,
    class WelcomeWindow,
    class SplashWindow,
    class DetailedReportWindow,
    class ReportWindow,
    class HUDWindow,
    class TouchdownIndicatorWindow>;

template <typename Window, typename Table = ProcessWindows>
class WindowInstance {
    static_assert(Table::template holds<Window>, "a process-wide window needs its row in ProcessWindows");

public:
    template <typename... Arguments>
    static Window* get(Arguments&&... arguments) {
        Slot& window = slot();
        // The deleter is made where the window's class is complete, so the
        // table's destruction needs none of the windows' headers.
        if (!window)
            window = Slot(buildWindow<Window>(std::forward<Arguments>(arguments)...).release(), [](Window* w) { delete w; });
        return window.get();
    }
    // The window when it has been built, else null; builds nothing.
    static Window* existing() { return slot().get(); }
    static void destroy() { slot().reset(); }

private:
    using Slot = std::unique_ptr<Window, void (*)(Window*)>;
    static Slot& slot() {
        static Slot window(nullptr, nullptr);
        return window;
    }
};

// Destroys the windows of a table that have been built, in the table's order.
template <typename... Windows>
void destroyInOrder(WindowList<Windows...>) {
    (WindowInstance<Windows, WindowList<Windows...>>::destroy(), ...);
}

// Destroys every process-wide window, then the windows waiting for deferred
// deletion. Simulator thread, at the plug-in's stop.
void destroyWindows();
