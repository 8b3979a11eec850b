// The process-wide windows behind the windows' Instance(): each is built on
// first use and all are destroyed together at the plug-in's stop, in one order,
// while the simulator's OpenGL context still exists (not at unload, when it
// may be gone). A later start builds them afresh.
#pragma once
#include <memory>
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

template <typename Window>
class WindowInstance {
public:
    template <typename... Arguments>
    static Window* get(Arguments&&... arguments) {
        std::unique_ptr<Window>& window = slot();
        if (!window) window = buildWindow<Window>(std::forward<Arguments>(arguments)...);
        return window.get();
    }
    static void destroy() { slot().reset(); }

private:
    static std::unique_ptr<Window>& slot() {
        static std::unique_ptr<Window> window;
        return window;
    }
};

// Destroys every process-wide window, then the windows waiting for deferred
// deletion. Simulator thread, at the plug-in's stop.
void destroyWindows();
