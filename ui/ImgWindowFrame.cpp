// ImgWindow: one interface frame per draw callback (input, build, render) and
// its drawing with fixed-function OpenGL in the simulator's coordinates.
#include <GL/gl.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>

#include "XPLMGraphics.h"
#include "core/Guard.h"
#include "core/Log.h"
#include "core/RepeatableLine.h"
#include "imgui_internal.h"
#include "ui/ImgWindow.h"
#include "ui/ViewDataRefs.h"

static_assert(sizeof(ImDrawIdx) == 2, "the renderer draws 16-bit indices");

namespace {
// A window builds its interface every frame; failures that change from frame
// to frame would each get their line.
gw::RepeatableLine frameErrorLines{10, gw::RepeatableLine::kMinute, ERROR, "Exception in the interface of a window"};

// Dear ImGui window flags of the full-window interface: no title bar, no
// resize, no scroll bar, no collapse.
constexpr ImGuiWindowFlags kFullWindowFlags = 0x2B;

// Key flags that keep a key from typing a character: released, Ctrl, Alt.
constexpr int kNoCharacterFlags = xplm_UpFlag | xplm_ControlFlag | xplm_OptionAltFlag;

}  // namespace

void ImgWindow::DrawWindowCB(XPLMWindowID, void* refcon) {
    gw::guarded(__PRETTY_FUNCTION__, [&] { static_cast<ImgWindow*>(refcon)->drawFrame(); });
}

void ImgWindow::drawFrame() {
    updateImgui();
    ImGui::SetCurrentContext(imguiContext);
    ImGui::Render();
    RenderImGui(ImGui::GetDrawData());
    afterRendering();
}

void ImgWindow::updateImgui() {
    ImGui::SetCurrentContext(imguiContext);
    ImGuiIO& io = ImGui::GetIO();

    // At most one key per frame, so that a press and its release reach the
    // interface in different frames; a key the interface did not ask for is dropped.
    if (!keyQueue.empty()) {
        const KeyPress press = keyQueue.front();
        keyQueue.pop();
        if (io.WantCaptureKeyboard) {
            io.KeysDown[static_cast<unsigned char>(press.vkey)] = (press.flags & xplm_UpFlag) == 0;
            io.KeyShift = (press.flags & xplm_ShiftFlag) != 0;
            io.KeyAlt = (press.flags & xplm_OptionAltFlag) != 0;
            io.KeyCtrl = (press.flags & xplm_ControlFlag) != 0;
            const auto character = static_cast<unsigned char>(press.key);
            if ((press.flags & kNoCharacterFlags) == 0 && character >= 0x20 && character <= 0x7E)
                io.AddInputCharacter(character);
        }
    }

    const bool keyboardWasLost = settleInput();
    XPLMGetWindowGeometry(windowId, &left, &top, &right, &bottom);
    // A turned-over rectangle (a saved position can hold anything) shows an
    // empty interface: Dear ImGui stops the process on a negative display.
    io.DisplaySize = ImVec2(static_cast<float>(std::max(right - left, 0)), static_cast<float>(std::max(top - bottom, 0)));
    io.DisplayFramebufferScale = ImVec2(1, 1);
    const float period = imgwindow::frameRatePeriod();
    if (period > 0) io.DeltaTime = period;

    ImGui::NewFrame();
    for (bool& unseen : pressUnseen) unseen = false;
    // From here on the frame always ends with Render: an interface that throws
    // is closed where it stopped, and the error is logged once while it repeats.
    try {
        buildFrame();
        lastFrameError.clear();
    } catch (const std::exception& e) {
        recoverFrame(e.what());
    } catch (...) {
        recoverFrame("unknown exception");
    }
    // Dear ImGui reports the wish for text input of the frame before: in the
    // frame that ended the edit it would take the keyboard straight back.
    takeOrReturnKeyboard(!keyboardWasLost);
}

bool ImgWindow::settleInput() {
    ImGuiIO& io = ImGui::GetIO();
    const bool lost = keyboardLost;
    if (lost) {
        // The text field stops editing: the window takes the keyboard again
        // only when the pilot clicks into a field.
        keyboardLost = false;
        ImGui::ClearActiveID();
        for (bool& down : io.KeysDown) down = false;
    }
    for (int button = 0; button < 2; ++button) {
        if (!releaseQueued[button] || pressUnseen[button]) continue;
        releaseQueued[button] = false;
        io.MouseDown[button] = false;
    }
    return lost;
}

void ImgWindow::buildFrame() {
    ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(0, 0), ImGuiCond_Always);
    ImGui::SetNextWindowSize(io.DisplaySize, ImGuiCond_Always);
    // Dear ImGui stops the process on an empty window name.
    ImGui::Begin(title.empty() ? "##ImgWindow" : title.c_str(), nullptr, kFullWindowFlags | beforeBegin());
    buildInterface();
    ImGui::End();
}

void ImgWindow::recoverFrame(const char* error) {
    ImGui::ErrorCheckEndFrameRecover(nullptr);
    if (lastFrameError == error) return;
    lastFrameError = error;
    if (frameErrorLines.allow()) Log(ERROR, "Exception in (%s) = %s", ("interface of window " + title).c_str(), error);
}

void ImgWindow::takeOrReturnKeyboard(bool mayTake) {
    const bool wantsText = ImGui::GetIO().WantTextInput;
    const bool holdsKeyboard = XPLMHasKeyboardFocus(windowId) != 0;
    if (wantsText && !holdsKeyboard) {
        if (!mayTake) return;
        XPLMTakeKeyboardFocus(windowId);
    } else if (!wantsText && holdsKeyboard) {
        releaseKeyboard();
    }
}

void ImgWindow::releaseKeyboard() {
    releasingKeyboard = true;
    XPLMTakeKeyboardFocus(nullptr);
    releasingKeyboard = false;
    ImGui::SetCurrentContext(imguiContext);
    ImGuiIO& io = ImGui::GetIO();
    for (bool& down : io.KeysDown) down = false;
}

void ImgWindow::RenderImGui(ImDrawData* drawData) {
    view = imgwindow::currentView();
    XPLMSetGraphicsState(0, 1, 0, 1, 1, 0, 0);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    glPushAttrib(GL_TRANSFORM_BIT | GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT);
    glDisable(GL_CULL_FACE);
    glEnable(GL_SCISSOR_TEST);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnable(GL_TEXTURE_2D);

    // An interface point (x, y) lands on the boxel (left + x, top - y).
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glScalef(1, -1, 1);
    glTranslatef(static_cast<float>(left), static_cast<float>(-top), 0);

    const WndRect window = rect();
    for (int n = 0; n < drawData->CmdListsCount; ++n) {
        const ImDrawList* list = drawData->CmdLists[n];
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (cmd.UserCallback) {
                // The reset marker is no function: this renderer keeps its own state.
                if (cmd.UserCallback != ImDrawCallback_ResetRenderState) cmd.UserCallback(list, &cmd);
                continue;
            }
            XPLMBindTexture2d(static_cast<int>(reinterpret_cast<std::intptr_t>(cmd.TextureId)), 0);
            // An empty clip rectangle draws nothing (a negative scissor would
            // leave the previous one in force).
            const ImVec4& clip = cmd.ClipRect;
            const auto box = windowgeometry::scissorFor(view, window, clip.x, clip.y, clip.z, clip.w);
            if (!box) continue;
            glScissor(box->x, box->y, box->width, box->height);
            // A list past 65,536 vertices is split by Dear ImGui into commands
            // whose 16-bit indices count from their own first vertex.
            const auto* vertices = reinterpret_cast<const char*>(list->VtxBuffer.Data + cmd.VtxOffset);
            glVertexPointer(2, GL_FLOAT, sizeof(ImDrawVert), vertices + offsetof(ImDrawVert, pos));
            glTexCoordPointer(2, GL_FLOAT, sizeof(ImDrawVert), vertices + offsetof(ImDrawVert, uv));
            glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(ImDrawVert), vertices + offsetof(ImDrawVert, col));
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount), GL_UNSIGNED_SHORT,
                           list->IdxBuffer.Data + cmd.IdxOffset);
        }
    }

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glPopAttrib();
    glPopClientAttrib();
}
