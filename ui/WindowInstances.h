// The process-wide windows behind the windows' Instance(): each is built on
// first use and all are destroyed together at the plug-in's stop, in one order,
// while the simulator's OpenGL context still exists (not at unload, when it
// may be gone). A later start builds them afresh.
#pragma once
#include <memory>
#include <utility>

template <typename Window>
class WindowInstance {
public:
    template <typename... Arguments>
    static Window* get(Arguments&&... arguments) {
        std::unique_ptr<Window>& window = slot();
        if (!window) window = std::make_unique<Window>(std::forward<Arguments>(arguments)...);
        return window.get();
    }
    // The window when it has been built, else null; builds nothing (a window
    // built inside another's frame would take over the current interface).
    static Window* existing() { return slot().get(); }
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
