#pragma once

#include "image.h"

#include <filesystem>
#include <string>
#include <vector>

namespace pictures {

constexpr int kFontHeight = 32;
constexpr int kFirstGlyph = 32;
constexpr int kGlyphCount = 95;  // the printable ASCII characters 32 to 126

struct FontAtlas {
    Image image;        // one row of white glyphs, coverage in alpha, kFontHeight pixels high
    std::string table;  // "code character left right width" per glyph
    struct Glyph {
        int x = 0, width = 0;
    };
    std::vector<Glyph> glyphs;
};

// Renders the printable ASCII characters of a TrueType font with FreeType, side by side with a
// transparent pixel between neighbours so that filtering never bleeds one glyph into the next.
FontAtlas MakeFontAtlas(const std::filesystem::path& fontFile);

// A line of text set with the atlas, for the preview.
void DrawText(Image& target, const FontAtlas& font, int x, int y, const std::string& text, double r, double g, double b);

} // namespace pictures
