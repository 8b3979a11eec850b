// The icon font's glyphs that more than one window shows, in UTF-8. The font
// atlas (ui/SharedFonts.cpp) holds them with every other icon the windows use.
#pragma once

inline constexpr const char* kCloseIcon = "\uf057";
inline constexpr const char* kEyeSlashIcon = "\uf070";
