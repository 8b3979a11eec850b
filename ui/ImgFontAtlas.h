// The one Dear ImGui font atlas that every window draws with, and its texture.
// XPImgWindowInit puts the fonts in; the first window built uploads the texture.
#pragma once
#include "imgui.h"

class ImgFontAtlas {
public:
    ImgFontAtlas();
    virtual ~ImgFontAtlas();
    ImgFontAtlas(const ImgFontAtlas&) = delete;
    ImgFontAtlas& operator=(const ImgFontAtlas&) = delete;

    // Uploads the atlas texture once. An atlas without fonts receives Dear
    // ImGui's built-in font here; fonts added later are never rasterised.
    virtual void bindTexture();

    // The atlas's own font calls; each returns the font, or none on failure.
    ImFont* AddFont(const ImFontConfig* config);
    ImFont* AddFontDefault(const ImFontConfig* config = nullptr);
    // A file that is missing, not a regular file, too large or not a font gives
    // none (Dear ImGui itself would stop the process on a missing file).
    ImFont* AddFontFromFileTTF(const char* filename, float sizePixels, const ImFontConfig* config = nullptr,
                               const ImWchar* glyphRanges = nullptr);
    ImFont* AddFontFromMemoryTTF(void* data, int size, float sizePixels, const ImFontConfig* config = nullptr,
                                 const ImWchar* glyphRanges = nullptr);
    ImFont* AddFontFromMemoryCompressedTTF(const void* data, int size, float sizePixels,
                                           const ImFontConfig* config = nullptr,
                                           const ImWchar* glyphRanges = nullptr);
    ImFont* AddFontFromMemoryCompressedBase85TTF(const char* data, float sizePixels,
                                                 const ImFontConfig* config = nullptr,
                                                 const ImWchar* glyphRanges = nullptr);

    ImFontAtlas* getAtlas() { return atlas; }

private:
    ImFontAtlas* atlas;
    bool textureCreated = false;
    int textureId = 0;
};
