// The simulator's OpenGL helpers on the host's offscreen screen: the graphics
// state becomes GL state (and is remembered for tests), texture numbers are GL
// texture names, and binding binds. Like the simulator, the host keeps the
// graphics state it set and changes only what differs: a plug-in that changes
// that state with GL calls of its own restores it (glPushAttrib/glPopAttrib).
#include <GL/gl.h>

#include <algorithm>

#include "XPLMGraphics.h"
#include "simhost/Context.h"
#include "simhost/Host.h"
#include "simhost/Modules.h"
#include "simhost/Screen.h"

namespace simhost {
namespace detail {
namespace {

struct Graphics {
    GraphicsState state;
    int nextFallbackTexture = 1;  // numbers handed out while there is no GL
};

// The state last set in the context; the context outlives resets.
struct Applied {
    bool known = false;
    GraphicsState state;
};

Applied& applied() {
    static Applied* instance = new Applied;
    return *instance;
}

Graphics& graphics() {
    static Graphics* instance = new Graphics;
    return *instance;
}

void enable(GLenum capability, bool on) {
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
}

// The fixed-function texture units a graphics state switches.
int textureUnits() {
    GLint units = 1;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    return std::clamp(units, 1, 8);
}

}  // namespace

void resetGraphics() {
    deleteRememberedTextures();
    graphics() = Graphics{};
}

}  // namespace detail

GraphicsState Host::graphicsState() const { return detail::graphics().state; }

}  // namespace simhost

XPLM_API void XPLMSetGraphicsState(int inEnableFog, int inNumberTexUnits, int inEnableLighting,
                                   int inEnableAlphaTesting, int inEnableAlphaBlending,
                                   int inEnableDepthTesting, int inEnableDepthWriting) {
    SIMHOST_SDK_ENTRY();
    simhost::detail::graphics().state = {inEnableFog,           inNumberTexUnits,     inEnableLighting,
                                         inEnableAlphaTesting,  inEnableAlphaBlending, inEnableDepthTesting,
                                         inEnableDepthWriting};
    if (!simhost::detail::makeScreenCurrent()) return;
    using simhost::detail::enable;
    const simhost::GraphicsState& wanted = simhost::detail::graphics().state;
    simhost::detail::Applied& applied = simhost::detail::applied();
    const simhost::GraphicsState& had = applied.state;
    const bool all = !applied.known;
    if (all || (had.fog != 0) != (wanted.fog != 0)) enable(GL_FOG, wanted.fog);
    // Switching the active texture unit costs llvmpipe a third of a
    // millisecond: only the units whose texturing changes are visited.
    const int units = simhost::detail::textureUnits();
    const int from = all ? 0 : std::clamp(std::min(had.textureUnits, wanted.textureUnits), 0, units);
    const int to = all ? units : std::clamp(std::max(had.textureUnits, wanted.textureUnits), 0, units);
    for (int unit = from; unit < to; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        enable(GL_TEXTURE_2D, unit < wanted.textureUnits);
    }
    if (from < to) glActiveTexture(GL_TEXTURE0);
    if (all || (had.lighting != 0) != (wanted.lighting != 0)) enable(GL_LIGHTING, wanted.lighting);
    if (all || (had.alphaTesting != 0) != (wanted.alphaTesting != 0)) enable(GL_ALPHA_TEST, wanted.alphaTesting);
    if (all || (had.alphaBlending != 0) != (wanted.alphaBlending != 0)) enable(GL_BLEND, wanted.alphaBlending);
    if (all || (had.depthTesting != 0) != (wanted.depthTesting != 0)) enable(GL_DEPTH_TEST, wanted.depthTesting);
    if (all || (had.depthWriting != 0) != (wanted.depthWriting != 0))
        glDepthMask(wanted.depthWriting ? GL_TRUE : GL_FALSE);
    applied = {true, wanted};
}

XPLM_API void XPLMBindTexture2d(int inTextureNum, int inTextureUnit) {
    SIMHOST_SDK_ENTRY();
    if (inTextureUnit < 0 || !simhost::detail::makeScreenCurrent()) return;
    glActiveTexture(GL_TEXTURE0 + inTextureUnit);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(inTextureNum));
    if (inTextureUnit != 0) glActiveTexture(GL_TEXTURE0);
}

XPLM_API void XPLMGenerateTextureNumbers(int* outTextureIDs, int inCount) {
    SIMHOST_SDK_ENTRY();
    if (!outTextureIDs || inCount <= 0) return;
    if (!simhost::detail::makeScreenCurrent()) {
        for (int i = 0; i < inCount; ++i) outTextureIDs[i] = simhost::detail::graphics().nextFallbackTexture++;
        return;
    }
    std::vector<GLuint> names(static_cast<std::size_t>(inCount));
    glGenTextures(inCount, names.data());
    for (int i = 0; i < inCount; ++i) {
        outTextureIDs[i] = static_cast<int>(names[static_cast<std::size_t>(i)]);
        simhost::detail::rememberTexture(outTextureIDs[i]);
    }
}
