// The offscreen screen behind Screen.h: an OSMesa context rendering with
// llvmpipe into a buffer of the screen's size.
#include "simhost/Screen.h"

#include <GL/osmesa.h>
#include <malloc.h>

#include "core/Sanitizer.h"
#if GW_SANITIZER(address)
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "simhost/Context.h"
#include "simhost/OpenGL.h"
#include "stb_image_write.h"

namespace simhost::detail {
namespace {

// Set before main() runs, while the process has one thread: a fixed-function
// GL 2.1 context (modern GL cannot slip into plug-in code tested here), and
// llvmpipe rasterising on the calling thread instead of worker threads of its
// own. Mesa allocates and frees a 64 KiB block at every scissor change; with
// the heap trimmed back to the system each time, that costs a window a third of
// a millisecond a frame in page faults, so the host keeps freed memory.
const bool kProcessSettings = [] {
    setenv("MESA_GL_VERSION_OVERRIDE", "2.1", 0);
    setenv("LP_NUM_THREADS", "0", 0);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    return true;
}();

struct Screen {
    OSMesaContext context = nullptr;
    bool failed = false;  // Mesa refused a context: the host draws nothing
    // The colour buffer: one pixel until a pass first draws pixels (passes that
    // discard their primitives need none, and Mesa's buffers of the screen's
    // size cost a process a tenth of a second); then the screen's size.
    std::unique_ptr<std::uint8_t[]> buffer;
    bool fullSize = false;
    bool cleared = false;  // a pass has cleared the buffer: its pixels can be read
    int width = 1920;
    int height = 1080;
    std::vector<GLuint> textures;
};

// Never destroyed: plug-ins unloaded at exit may still delete their textures.
Screen& screen() {
    static Screen* instance = new Screen;
    return *instance;
}

// While one lives, what the thread allocates is left out of the leak check
// of an AddressSanitizer build (nothing elsewhere).
struct MesaAllocationsUnchecked {
    MesaAllocationsUnchecked() {
#if GW_SANITIZER(address)
        __lsan_disable();
#endif
    }
    ~MesaAllocationsUnchecked() {
#if GW_SANITIZER(address)
        __lsan_enable();
#endif
    }
    MesaAllocationsUnchecked(const MesaAllocationsUnchecked&) = delete;
    MesaAllocationsUnchecked& operator=(const MesaAllocationsUnchecked&) = delete;
};

// OSMesa's own calls, from the library loaded at the first use.
template <typename Function>
Function* mesa(const char* name) {
    return reinterpret_cast<Function*>(mesaFunction(name));
}

OSMesaContext createContext() {
    auto* create = mesa<OSMesaContext(GLenum, GLint, GLint, GLint, OSMesaContext)>("OSMesaCreateContextExt");
    // Mesa keeps a few blocks of its first context for the life of the
    // process, reachable from nowhere the leak check looks. Left out of the
    // check, they leave a sanitizer build's process nothing to report at its
    // exit; a report, even one its suppressions empty, first reads the symbols
    // of every library loaded, a tenth of a second in every test process.
    const MesaAllocationsUnchecked unchecked;
    // Windows draw in 2D: no depth or stencil buffer (a depth test then passes).
    return create ? create(OSMESA_RGBA, 0, 0, 0, nullptr) : nullptr;
}

using MakeCurrent = GLboolean(OSMesaContext, void*, GLenum, GLsizei, GLsizei);

MakeCurrent* osMesaMakeCurrent() {
    static auto* const make = mesa<MakeCurrent>("OSMesaMakeCurrent");
    return make;
}

bool makeCurrent(Screen& s) {
    MakeCurrent* const make = osMesaMakeCurrent();
    const int width = s.fullSize ? s.width : 1;
    const int height = s.fullSize ? s.height : 1;
    return make && make(s.context, s.buffer.get(), GL_UNSIGNED_BYTE, width, height);
}

// Leaves no context current. Mesa (22.3), making the current context current
// on a buffer of another size, frees its record of the old buffer and then
// reads it, which ended a process now and then (SIGFPE, SIGSEGV); released
// first, it reads nothing of that record after freeing it.
void releaseCurrent() {
    if (MakeCurrent* const make = osMesaMakeCurrent()) make(nullptr, nullptr, 0, 0, 0);
}

OSMesaContext currentContext() {
    static auto* const current = mesa<OSMesaContext()>("OSMesaGetCurrentContext");
    return current ? current() : nullptr;
}

bool fail(Screen& s, const char* what) {
    if (!s.failed) recordFault(std::string("host screen: ") + what + "; windows are not drawn");
    s.failed = true;
    return false;
}

// Left uninitialised: the pass that draws pixels clears it first.
bool bindBuffer(Screen& s, bool fullSize) {
    releaseCurrent();
    s.fullSize = fullSize;
    const std::size_t pixels = fullSize ? static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.height) : 1;
    s.buffer.reset(new std::uint8_t[pixels * 4]);
    s.cleared = false;
    return makeCurrent(s) || fail(s, "OSMesaMakeCurrent failed");
}

}  // namespace

std::array<float, 16> screenProjection(int width, int height) {
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    // Column-major orthographic projection of (0..w, 0..h, -1..1).
    return {2 / w, 0, 0, 0, 0, 2 / h, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};
}

bool makeScreenCurrent() {
    (void)kProcessSettings;
    Screen& s = screen();
    if (s.failed) return false;
    if (!s.context) {
        s.context = createContext();
        if (!s.context) return fail(s, "OSMesaCreateContextExt failed");
        if (!bindBuffer(s, false)) return false;
        // The simulator's blending; XPLMSetGraphicsState switches it on and off.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        return true;
    }
    if (currentContext() == s.context) return true;
    return makeCurrent(s) || fail(s, "OSMesaMakeCurrent failed");
}

void resizeScreen(int width, int height) {
    Screen& s = screen();
    if (s.width == width && s.height == height) return;
    s.width = width;
    s.height = height;
    if (s.context && !s.failed && s.fullSize) bindBuffer(s, true);
}

namespace {
bool discarding = false;
}  // namespace

bool primitivesDiscarded() { return discarding; }

bool beginScreenPass(int width, int height, bool rasterise) {
    discarding = !rasterise;
    resizeScreen(width, height);
    if (!makeScreenCurrent()) return false;
    if (rasterise && !screen().fullSize && !bindBuffer(screen(), true)) return false;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(screenProjection(width, height).data());
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Everything else stays as the last drawing left it: windows set their own
    // state (XPLMSetGraphicsState), and turning texturing off and on again
    // costs llvmpipe a quarter of a millisecond a frame.
    glDisable(GL_SCISSOR_TEST);
    if (!rasterise) {
        glEnable(GL_RASTERIZER_DISCARD);
        return true;
    }
    glDisable(GL_RASTERIZER_DISCARD);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    screen().cleared = true;
    return true;
}

ScreenImage readScreen(int x, int y, int width, int height) {
    ScreenImage image;
    Screen& s = screen();
    if (!s.context || !s.cleared) return image;
    const int left = std::max(x, 0);
    const int bottom = std::max(y, 0);
    const int right = std::min(x + width, s.width);
    const int top = std::min(y + height, s.height);
    if (right <= left || top <= bottom || !makeScreenCurrent()) return image;
    glFinish();
    image.width = right - left;
    image.height = top - bottom;
    image.rgba.reserve(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4);
    // The buffer's first row is the screen's bottom row.
    for (int row = top - 1; row >= bottom; --row) {
        const std::uint8_t* begin = s.buffer.get() + (static_cast<std::ptrdiff_t>(row) * s.width + left) * 4;
        image.rgba.insert(image.rgba.end(), begin, begin + image.width * 4);
    }
    return image;
}

bool writePng(const ScreenImage& image, const std::string& path) {
    if (image.width <= 0 || image.height <= 0) return false;
    return stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4) != 0;
}

void rememberTexture(int number) { screen().textures.push_back(static_cast<GLuint>(number)); }

void deleteRememberedTextures() {
    Screen& s = screen();
    if (s.context && !s.textures.empty() && makeScreenCurrent()) {
        glDeleteTextures(static_cast<GLsizei>(s.textures.size()), s.textures.data());
    }
    s.textures.clear();
}

}  // namespace simhost::detail
