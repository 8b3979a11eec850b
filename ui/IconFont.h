// The icon font built into the plug-in: Font Awesome 5.13.0 Free Solid
// (fa-solid-900.ttf, SIL Open Font License 1.1), its TrueType bytes embedded
// at build time.
#pragma once
#include <cstddef>

extern const unsigned char fa_solid_900_ttf[];
extern const std::size_t fa_solid_900_ttf_size;
