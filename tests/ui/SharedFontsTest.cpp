// The shared font atlas: the simulator's text font with the icon glyphs
// merged in, built once per start, and the built-in font when the text font is
// missing or is no font.
#include <sys/stat.h>

#include <filesystem>

#include "LogWatch.h"
#include "TestFiles.h"
#include "WindowTestSupport.h"
#include "ui/ImgFontAtlas.h"

namespace fs = std::filesystem;

namespace {

class SharedFonts : public WindowTest {
protected:
    // Set in the constructor, which gtest runs before SetUp, so the base fixture has the value
    // from its first step; each test below calls XPImgWindowInit itself, with the font file
    // present, missing or broken as it needs.
    SharedFonts() { withFonts = false; }

    // The text font inside the temporary simulator folder; removing or replacing this path is how
    // the tests make the font missing or broken.
    fs::path fontPath() const { return fs::path(simRoot) / "Resources/fonts/DejaVuSans.ttf"; }
    // The logged path is relative to the simulator folder, not the temporary one above; the count
    // covers everything logged since `log` was last created, which is why the loop below replaces
    // it per case.
    int fatalLines() const { return log.count("[FATAL] Could not load GUI font ./Resources/fonts/DejaVuSans.ttf"); }
    // The font a window's interface draws with, its size and whether it has a glyph.
    struct FontSeen {
        // Stays 0 if the body never ran, so a window that drew nothing fails any size check.
        float size = 0;
        bool hasIcon = false;
        bool hasLetter = false;
    };
    // The body records the font that is current while the window's interface is built, so it
    // reports what windows really draw with rather than what the atlas contains.
    FontSeen fontOfANewWindow() {
        FontSeen seen;
        TestWindow& w = decorated();
        w.body = [&] {
            ImFont* font = ImGui::GetFont();
            seen.size = font->FontSize;
            // FindGlyphNoFallback gives null instead of the fallback glyph, so a missing glyph
            // reads as false rather than as a drawn replacement.
            seen.hasIcon = font->FindGlyphNoFallback(0xF2D0) != nullptr;
            seen.hasLetter = font->FindGlyphNoFallback(0x00E9) != nullptr;
        };
        showAndLayOut(w);
        host.drawWindows();
        return seen;
    }

    LogWatch log;
};

TEST_F(SharedFonts, TheTextFontAt16PixelsHoldsTheIconGlyphsAndNoOthers) {
    ASSERT_TRUE(XPImgWindowInit());
    ImFontAtlas* atlas = ImgWindow::sFontAtlas->getAtlas();
    ASSERT_EQ(atlas->Fonts.Size, 1);
    // One font but two configs: the icon font is merged into the text font instead of being added
    // as a second font.
    EXPECT_EQ(atlas->ConfigData.Size, 2) << "the text font and the icon font merged into it";
    const FontSeen seen = fontOfANewWindow();
    EXPECT_EQ(seen.size, 16);
    EXPECT_TRUE(seen.hasIcon);
    EXPECT_TRUE(seen.hasLetter) << "Latin-1 from the default ranges";
    ImFont* font = atlas->Fonts[0];
    for (ImWchar icon : {0xF2ED, 0xF0C7, 0xF044, 0xF100, 0xF381, 0xF0C5, 0xF3ED, 0xF4FE})
        EXPECT_NE(font->FindGlyphNoFallback(icon), nullptr) << std::hex << icon;
    // 0xF2EC and 0xF2EE sit on either side of the kept 0xF2ED, so their absence shows that only
    // the listed icons were loaded, not a whole range.
    for (ImWchar other : {0xF000, 0xF2EC, 0xF2EE}) EXPECT_EQ(font->FindGlyphNoFallback(other), nullptr) << std::hex << other;
}

TEST_F(SharedFonts, ASecondInitKeepsTheAtlasAndAddsNothing) {
    ASSERT_TRUE(XPImgWindowInit());
    const std::shared_ptr<ImgFontAtlas> first = ImgWindow::sFontAtlas;
    fontOfANewWindow();
    // With the file gone, a second read would log the fatal line; a count of 0 shows the second
    // init reused the atlas.
    fs::remove(fontPath());  // not read again
    EXPECT_TRUE(XPImgWindowInit());
    EXPECT_EQ(ImgWindow::sFontAtlas, first);
    EXPECT_EQ(first->getAtlas()->ConfigData.Size, 2);
    EXPECT_EQ(fatalLines(), 0);
}

TEST_F(SharedFonts, CleanupReleasesTheAtlasWhileWindowsKeepDrawingWithTheirs) {
    ASSERT_TRUE(XPImgWindowInit());
    TestWindow& w = decorated();
    w.body = [] { ImGui::TextUnformatted("still here \uf2d0"); };
    showAndLayOut(w);
    // A weak_ptr watches the atlas without keeping it alive, so expired() tells whether anything
    // else still holds it.
    const std::weak_ptr<ImgFontAtlas> atlas = ImgWindow::sFontAtlas;
    XPImgWindowCleanup();
    EXPECT_FALSE(ImgWindow::sFontAtlas);
    EXPECT_FALSE(atlas.expired()) << "the window holds it";
    // Frames after cleanup still draw with the atlas the window holds.
    host.runFrames(2);
    host.drawWindows();
    // Dropping the last window drops the last holder, so the atlas is freed only here.
    windows.clear();
    EXPECT_TRUE(atlas.expired());
    ASSERT_TRUE(XPImgWindowInit());
    EXPECT_NE(ImgWindow::sFontAtlas, nullptr) << "a new start builds a new atlas";
}

TEST_F(SharedFonts, AMissingTextFontIsLoggedOnceAndWindowsDrawWithTheBuiltInFont) {
    fs::remove(fontPath());
    // Init reports the failure but still leaves a usable atlas with Dear ImGui's built-in font.
    EXPECT_FALSE(XPImgWindowInit());
    EXPECT_EQ(fatalLines(), 1);
    const FontSeen seen = fontOfANewWindow();
    EXPECT_EQ(seen.size, 13) << "Dear ImGui's built-in font";
    EXPECT_FALSE(seen.hasIcon);
    // The second init returns true and logs nothing more: the failure is reported once per start.
    EXPECT_TRUE(XPImgWindowInit()) << "the atlas stays for the rest of the start";
    EXPECT_EQ(fatalLines(), 1);
}

TEST_F(SharedFonts, ATextFontThatIsNoFontIsRefusedLikeAMissingOne) {
    const std::string dejaVu = readFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    // The size check keeps the cut-short cases meaningful: at 4096 bytes or one byte short, the
    // file has a real header but is incomplete.
    ASSERT_GT(dejaVu.size(), 100000u);
    const struct {
        const char* what;
        std::function<void(const fs::path&)> make;
    } cases[] = {
        {"empty file", [](const fs::path& p) { writeFile(p, ""); }},
        {"text", [](const fs::path& p) { writeFile(p, "<html>Not found</html>"); }},
        {"header cut short", [&](const fs::path& p) { writeFile(p, dejaVu.substr(0, 11)); }},
        {"tables cut short", [&](const fs::path& p) { writeFile(p, dejaVu.substr(0, 4096)); }},
        {"last byte missing", [&](const fs::path& p) { writeFile(p, dejaVu.substr(0, dejaVu.size() - 1)); }},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
        {"a named pipe", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(fontPath());
        c.make(fontPath());
        log = LogWatch();
        // Cleanup and remove_all at the end of each round let the next case start with no atlas
        // and no leftover folder or pipe.
        EXPECT_FALSE(XPImgWindowInit());
        EXPECT_EQ(fatalLines(), 1);
        // 13 is the built-in font's size, so windows fell back instead of drawing with a broken
        // font.
        EXPECT_EQ(fontOfANewWindow().size, 13);
        windows.clear();
        XPImgWindowCleanup();
        fs::remove_all(fontPath());
    }
}

}  // namespace
