// The font atlas all windows share: the simulator's DejaVu Sans at 16 px with
// the icon font's glyphs merged into it.
#include "core/Log.h"
#include "ui/IconFont.h"
#include "ui/XPImgWindow.h"

namespace {

const char* const kTextFontPath = "./Resources/fonts/DejaVuSans.ttf";
constexpr float kFontSize = 16.0f;

// The icon glyphs the windows use, in UTF-8; nothing else of the icon font is
// put into the atlas.
const char* const kIconCodePoints =
    "\uf2ed\uf0c7\uf044\uf002\uf1f8\uf070\uf360\uf093\uf0c1\uf2d0\uf059\uf127\uf2d1\uf110\uf057"
    "\uf2d2\uf0fb\uf071\uf410\uf382\uf129\uf104\uf007\uf05a\uf105\uf4fe\uf062\uf101\uf3ed\uf063"
    "\uf100\uf381\uf0c5";

// The text font's glyphs: Latin-1, the ellipsis that ends a shortened user ID
// in the log, and the replacement character of texts that were not UTF-8.
const ImWchar kTextRanges[] = {0x0020, 0x00FF, 0x2026, 0x2026, 0xFFFD, 0xFFFD, 0};

// Built on the first call; the atlas reads the ranges when it is built.
const ImWchar* icon_ranges() {
    static ImVector<ImWchar> ranges = [] {
        ImVector<ImWchar> built;
        ImFontGlyphRangesBuilder builder;
        builder.AddText(kIconCodePoints);
        builder.BuildRanges(&built);
        return built;
    }();
    return ranges.Data;
}

}  // namespace

bool XPImgWindowInit() {
    if (ImgWindow::sFontAtlas) return true;
    ImgWindow::sFontAtlas = std::make_shared<ImgFontAtlas>();
    if (!ImgWindow::sFontAtlas->AddFontFromFileTTF(kTextFontPath, kFontSize, nullptr, kTextRanges)) {
        Log(FATAL, "Could not load GUI font %s", kTextFontPath);
        return false;
    }
    ImFontConfig config;
    config.MergeMode = true;
    // Embedded bytes: the atlas reads them but must not free them.
    config.FontDataOwnedByAtlas = false;
    if (!ImgWindow::sFontAtlas->AddFontFromMemoryTTF(const_cast<unsigned char*>(fa_solid_900_ttf),
                                                     static_cast<int>(fa_solid_900_ttf_size), kFontSize, &config,
                                                     icon_ranges()))
        Log(ERROR, "Could not load icon font, icons will not be displayed properly");
    return true;
}

void XPImgWindowCleanup() { ImgWindow::sFontAtlas.reset(); }
