// The host's screen: one offscreen OpenGL context (Mesa's OSMesa, software
// rendering) whose colour buffer is the simulator's screen, one pixel per
// boxel, origin bottom-left. Built on first use, kept for the process, current
// on the host's main thread. Internal to simhost/.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace simhost::detail {

// The view the simulator draws windows in: column-major orthographic projection
// of (0..width, 0..height); the modelview matrix is the identity.
std::array<float, 16> screenProjection(int width, int height);

// Makes the screen's context current on the calling thread, building it first
// when needed. Every GL-facing SDK call and every drawing pass starts here.
// False (and a fault recorded once) when Mesa cannot give a context.
bool makeScreenCurrent();

// Resizes the colour buffer (a screen that was never built stays unbuilt).
void resizeScreen(int width, int height);

// Starts a drawing pass: the 2D view of the view datarefs and default GL
// state. A pass that rasterises clears the screen first; one that does not
// discards every primitive (the calls that draw return at once, the other GL
// calls still run) and leaves the pixels as they were. False when there is no
// context to draw into.
bool beginScreenPass(int width, int height, bool rasterise);
// Whether the current pass discards its primitives.
bool primitivesDiscarded();

// Waits for every drawing command and copies a rectangle (x, y bottom-left,
// clipped to the screen) as RGBA rows, top row first. Empty when nothing of it
// is on the screen or no pass has drawn the screen since it was built or resized.
struct ScreenImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};
ScreenImage readScreen(int x, int y, int width, int height);

bool writePng(const ScreenImage& image, const std::string& path);

// Texture numbers handed out by XPLMGenerateTextureNumbers; deleted at reset so
// that a plug-in's textures do not outlive it.
void rememberTexture(int number);
void deleteRememberedTextures();

}  // namespace simhost::detail
