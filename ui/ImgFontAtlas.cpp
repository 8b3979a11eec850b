/*
 * Wraps a Dear ImGui font atlas so that every font loaded from a file or from uncompressed memory
 * passes isUsableFont before Dear ImGui parses it. It also uploads the atlas pixels once to a
 * texture number obtained from the simulator. bindTexture builds the texture only on its first
 * call, after the fonts are added; textureCreated then stays set, so fonts added later are not
 * uploaded. The destructor deletes the texture only if it was created, and then deletes the atlas.
 */
#include "ui/ImgFontAtlas.h"

#include <GL/gl.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "XPLMGraphics.h"
#include "core/JsonDocument.h"
#include "ui/FontData.h"

namespace {

// A font file larger than this is not the simulator's text font.
constexpr std::size_t kMaxFontFileBytes = 64u << 20;

// The file's bytes in memory that Dear ImGui may own and free; null when the
// file is not a regular file of a sensible size or cannot be read.
void* readFontFile(const char* filename, int& size) {
    std::string bytes;
    try {
        bytes = gw::readRegularFile(filename, kMaxFontFileBytes);
    } catch (const std::exception&) {
        // Any exception from reading, including the size limit, ends as null.
        return nullptr;
    }
    // An empty file also yields null, which avoids a zero-size allocation.
    if (bytes.empty()) return nullptr;
    // The buffer comes from IM_ALLOC so that IM_FREE, here or in the atlas that owns it, releases
    // it.
    void* data = IM_ALLOC(bytes.size());
    std::memcpy(data, bytes.data(), bytes.size());
    // The 64 MiB limit is 67,108,864 bytes, so the size fits in an int.
    size = static_cast<int>(bytes.size());
    return data;
}

}  // namespace

ImgFontAtlas::ImgFontAtlas() : atlas(IM_NEW(ImFontAtlas)) {}

ImgFontAtlas::~ImgFontAtlas() {
    if (textureCreated) {
        const GLuint texture = static_cast<GLuint>(textureId);
        glDeleteTextures(1, &texture);
    }
    IM_DELETE(atlas);
}

void ImgFontAtlas::bindTexture() {
    if (textureCreated) return;
    XPLMGenerateTextureNumbers(&textureId, 1);
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    atlas->GetTexDataAsRGBA32(&pixels, &width, &height);
    XPLMBindTexture2d(textureId, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // A row length of 0 means the rows are tightly packed at `width` pixels, whatever earlier GL
    // state set it to.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    // The texture number is widened through intptr_t to the pointer-sized ImTextureID.
    atlas->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(textureId)));
    textureCreated = true;
}

ImFont* ImgFontAtlas::AddFont(const ImFontConfig* config) { return atlas->AddFont(config); }

ImFont* ImgFontAtlas::AddFontDefault(const ImFontConfig* config) { return atlas->AddFontDefault(config); }

ImFont* ImgFontAtlas::AddFontFromFileTTF(const char* filename, float sizePixels, const ImFontConfig* config,
                                         const ImWchar* glyphRanges) {
    int size = 0;
    void* data = readFontFile(filename, size);
    if (!data) return nullptr;
    if (!isUsableFont(static_cast<const unsigned char*>(data), size)) {
        // A refused buffer is freed here, because the atlas never took it.
        IM_FREE(data);
        return nullptr;
    }
    ImFontConfig owned = config ? *config : ImFontConfig();
    // The caller's config is copied, not altered, and the atlas now owns and frees the buffer.
    owned.FontDataOwnedByAtlas = true;
    if (owned.Name[0] == '\0') {
        // Dear ImGui names a font from a file after the file.
        const char* base = std::strrchr(filename, '/');
        // For example, "/fonts/DejaVu.ttf" at 14 pixels is named "DejaVu.ttf, 14px".
        std::snprintf(owned.Name, sizeof owned.Name, "%s, %.0fpx", base ? base + 1 : filename, sizePixels);
    }
    return atlas->AddFontFromMemoryTTF(data, size, sizePixels, &owned, glyphRanges);
}

ImFont* ImgFontAtlas::AddFontFromMemoryTTF(void* data, int size, float sizePixels, const ImFontConfig* config,
                                           const ImWchar* glyphRanges) {
    // The caller keeps the ownership stated in its config, and a refused font is neither taken nor
    // freed.
    if (!isUsableFont(static_cast<const unsigned char*>(data), size)) return nullptr;
    return atlas->AddFontFromMemoryTTF(data, size, sizePixels, config, glyphRanges);
}

ImFont* ImgFontAtlas::AddFontFromMemoryCompressedTTF(const void* data, int size, float sizePixels,
                                                     const ImFontConfig* config, const ImWchar* glyphRanges) {
    // Compressed data passes unchecked, since the bytes form a TrueType font only after Dear ImGui
    // decompresses them.
    return atlas->AddFontFromMemoryCompressedTTF(data, size, sizePixels, config, glyphRanges);
}

ImFont* ImgFontAtlas::AddFontFromMemoryCompressedBase85TTF(const char* data, float sizePixels,
                                                           const ImFontConfig* config,
                                                           const ImWchar* glyphRanges) {
    return atlas->AddFontFromMemoryCompressedBase85TTF(data, sizePixels, config, glyphRanges);
}
