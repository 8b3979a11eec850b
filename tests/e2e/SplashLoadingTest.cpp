// The real plug-in's splash at enable: "LOADING" moves across it while the
// airport loader reads the simulator's airport files, "READY" replaces it
// once the loader has finished.
#include <chrono>
#include <cstdint>
#include <filesystem>

#include "PluginTestSupport.h"
#include "support/RunHostUntil.h"

namespace {

namespace fs = std::filesystem;

class SplashLoading : public PluginTest {
protected:
    XPLMWindowID splash() const {
        for (const simhost::WindowView& w : host.windows())
            if (w.title == "Glidewrd: SPLASH") return w.id;
        return nullptr;
    }
    // Pixels of "READY"'s green.
    int readyPixels(XPLMWindowID id) const {
        const simhost::WindowView v = *host.window(id);
        int n = 0;
        for (int x = v.left; x < v.right; ++x)
            for (int y = v.bottom; y < v.top; ++y) {
                const simhost::Pixel p = host.pixel(x, y);
                n += p.g > 200 && p.r < 120 && p.b < 120;
            }
        return n;
    }
    // Draws the screen and gives a digest of the window's pixels, which
    // tells one drawing from the next.
    std::uint64_t drawnPicture(XPLMWindowID id) {
        host.drawWindows();
        const simhost::WindowView v = *host.window(id);
        std::uint64_t digest = 1469598103934665603ULL;
        for (int x = v.left; x < v.right; ++x)
            for (int y = v.bottom; y < v.top; ++y) {
                const simhost::Pixel p = host.pixel(x, y);
                digest = (digest ^ (p.r | p.g << 8 | p.b << 16)) * 1099511628211ULL;
            }
        return digest;
    }
    static std::string renderPath(const std::string& name) {
        fs::create_directories(GW_RENDER_DIR);
        return std::string(GW_RENDER_DIR) + "/" + name + ".png";
    }
};

TEST_F(SplashLoading, TheSplashShowsLoadingWhileTheAirportLoaderRunsAndReadyAfter) {
    fs::copy(fs::path(GW_FIXTURES_DIR) / "sim", simRoot,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    loadEnabled();
    // The airport loop starts the loader 2 s after enable and collects it a
    // second later at the earliest.
    host.runFor(2.2);
    ASSERT_EQ(count("Starting thread: apt_loader"), 1);
    const XPLMWindowID id = splash();
    ASSERT_NE(id, nullptr);
    ASSERT_TRUE(host.window(id)->visible);
    const std::uint64_t loading = drawnPicture(id);
    EXPECT_EQ(readyPixels(id), 0);
    host.writeWindowPng(id, renderPath("splash-at-enable-loading"));
    host.runFrames(1);
    EXPECT_NE(drawnPicture(id), loading) << "the marquee moves";

    // The loader is a real thread: give it real time, a bounded wait.
    gwtest::runHostUntil(host, [&] { return count("Finished loading airports") > 0; },
                         {gwtest::kFrameByFrame, std::chrono::milliseconds(5), std::chrono::seconds(30)});
    ASSERT_EQ(count("Finished loading airports"), 1);
    host.runFrames(1);
    ASSERT_TRUE(host.window(id)->visible);
    const std::uint64_t ready = drawnPicture(id);
    EXPECT_GT(readyPixels(id), 20);
    host.writeWindowPng(id, renderPath("splash-at-enable-ready"));
    host.runFrames(1);
    EXPECT_EQ(drawnPicture(id), ready) << "nothing moves any more";
    // Shown for 4 s after loading, then hidden.
    host.runFor(5.0);
    EXPECT_FALSE(host.window(id)->visible);
}

}  // namespace
