// The simulator's OpenGL helpers without a GL context: the graphics state is
// remembered and texture numbers are handed out, so window code runs headless.
#include "XPLMGraphics.h"
#include "simhost/Context.h"
#include "simhost/Host.h"
#include "simhost/Modules.h"

namespace simhost {
namespace detail {
namespace {

struct Graphics {
    GraphicsState state;
    int nextTexture = 1;
};

Graphics& graphics() {
    static Graphics* instance = new Graphics;
    return *instance;
}

}  // namespace

void resetGraphics() { graphics() = Graphics{}; }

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
}

XPLM_API void XPLMBindTexture2d(int inTextureNum, int inTextureUnit) { SIMHOST_SDK_ENTRY(); }

XPLM_API void XPLMGenerateTextureNumbers(int* outTextureIDs, int inCount) {
    SIMHOST_SDK_ENTRY();
    if (!outTextureIDs) return;
    for (int i = 0; i < inCount; ++i) outTextureIDs[i] = simhost::detail::graphics().nextTexture++;
}
