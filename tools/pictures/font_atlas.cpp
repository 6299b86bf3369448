/*
 * Renders a run of characters from a font file into one 32-pixel-high strip and draws text from
 * that strip. MakeFontAtlas picks a size, renders all glyphs into temporary buffers, measures them
 * and only then allocates and fills the image, since its width depends on every glyph. It also
 * records each cell twice, as a text table with texture coordinates and as pixel positions.
 * DrawText uses the pixel positions and the alpha channel to blend glyphs onto another image.
 */
#include "font_atlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace pictures {

namespace {

// Releases FreeType on every exit, including the exceptions below. The face goes first because it
// belongs to the library.
struct FreeTypeFace {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~FreeTypeFace() {
        if (face) {
            FT_Done_Face(face);
        }
        if (library) {
            FT_Done_FreeType(library);
        }
    }
};

} // namespace

FontAtlas MakeFontAtlas(const std::filesystem::path& fontFile) {
    FreeTypeFace ft;
    // The face is opened only if the library started, since || stops at the first failure.
    if (FT_Init_FreeType(&ft.library) != 0 || FT_New_Face(ft.library, fontFile.c_str(), 0, &ft.face) != 0) {
        throw std::runtime_error("cannot open the font " + fontFile.string());
    }
    // The largest size whose ascent and descent fit the 32-pixel row.
    int pixelSize = kFontHeight;
    int ascent = 0;
    for (; pixelSize > 8; --pixelSize) {
        FT_Set_Pixel_Sizes(ft.face, 0, static_cast<FT_UInt>(pixelSize));
        // FreeType metrics are in 64ths of a pixel, and adding 63 rounds up: 1000 becomes 16 rows,
        // not 15. The descender is negative below the baseline, hence the sign change.
        ascent = static_cast<int>((ft.face->size->metrics.ascender + 63) >> 6);
        const int descent = static_cast<int>((-ft.face->size->metrics.descender + 63) >> 6);
        if (ascent + descent <= kFontHeight) {
            break;
        }
    }

    // Own copy of one rendered glyph, needed because FreeType reuses the same slot for the next
    // character.
    struct Rendered {
        std::vector<std::uint8_t> coverage;
        int width = 0, offsetX = 0, top = 0, bitmapWidth = 0, rows = 0, cell = 0;
    };
    std::vector<Rendered> rendered(kGlyphCount);
    for (int i = 0; i < kGlyphCount; ++i) {
        const auto code = static_cast<FT_ULong>(kFirstGlyph + i);
        if (FT_Load_Char(ft.face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) {
            throw std::runtime_error("cannot render character " + std::to_string(code));
        }
        const FT_GlyphSlot slot = ft.face->glyph;
        Rendered& r = rendered[static_cast<std::size_t>(i)];
        r.bitmapWidth = static_cast<int>(slot->bitmap.width);
        r.rows = static_cast<int>(slot->bitmap.rows);
        r.top = slot->bitmap_top;
        const int advance = static_cast<int>((slot->advance.x + 32) >> 6);
        const int left = std::min(0, slot->bitmap_left);
        r.offsetX = slot->bitmap_left - left;
        // The cell covers both the advance and any ink outside it. A glyph with bitmap_left -2,
        // width 10 and advance 7 gets left = -2, offsetX = 0 and cell = 8 + 2 = 10; with
        // bitmap_left 1 and advance 12 it gets offsetX = 1 and cell = 12.
        r.cell = std::max(advance, slot->bitmap_left + r.bitmapWidth) - left;
        r.coverage.resize(static_cast<std::size_t>(r.bitmapWidth) * r.rows);
        for (int y = 0; y < r.rows; ++y) {
            for (int x = 0; x < r.bitmapWidth; ++x) {
                // Rows in the source are pitch bytes apart, which can be more than the width,
                // while the copy is tightly packed.
                r.coverage[static_cast<std::size_t>(y) * r.bitmapWidth + x] = slot->bitmap.buffer[y * slot->bitmap.pitch + x];
            }
        }
    }

    // One empty column comes first and one follows each cell, so neighbouring glyphs never touch.
    int width = 1;
    for (const Rendered& r : rendered) {
        width += r.cell + 1;
    }
    width = (width + 3) / 4 * 4;

    FontAtlas atlas;
    atlas.image = Image(width, kFontHeight);
    for (std::size_t i = 0; i < atlas.image.rgba.size(); i += 4) {
        atlas.image.rgba[i] = atlas.image.rgba[i + 1] = atlas.image.rgba[i + 2] = 255;  // white, alpha 0
    }
    int x = 1;
    char line[96];
    for (int i = 0; i < kGlyphCount; ++i) {
        const Rendered& r = rendered[static_cast<std::size_t>(i)];
        for (int y = 0; y < r.rows; ++y) {
            // Places the baseline at row ascent for all glyphs. With ascent 25 and top 18, the
            // first bitmap row lands on row 7.
            const int ty = ascent - r.top + y;
            if (ty < 0 || ty >= kFontHeight) {
                continue;
            }
            for (int gx = 0; gx < r.bitmapWidth; ++gx) {
                atlas.image.At(x + r.offsetX + gx, ty)[3] = r.coverage[static_cast<std::size_t>(y) * r.bitmapWidth + gx];
            }
        }
        // Divides by the final width, so this has to come after the rounding to a multiple of 4.
        const double left = static_cast<double>(x) / width;
        const double right = static_cast<double>(x + r.cell) / width;
        const int code = kFirstGlyph + i;
        std::snprintf(line, sizeof(line), "%d %c %.6f %.6f %d\n", code, static_cast<char>(code), left, right, r.cell);
        atlas.table += line;
        // Glyphs are stored in character order, which lets DrawText use c - kFirstGlyph as the
        // position.
        atlas.glyphs.push_back({x, r.cell});
        x += r.cell + 1;
    }
    return atlas;
}

// x and y are the top left corner of the 32-pixel row, not the baseline, and the colour is given
// from 0 to 1. Pixels outside the target are skipped one by one, so text may run over an edge.
void DrawText(Image& target, const FontAtlas& font, int x, int y, const std::string& text, double r, double g, double b) {
    for (const char c : text) {
        if (c == ' ') {
            x += 3;  // the overlay advances a fixed three pixels for a space
            continue;
        }
        const int index = c - kFirstGlyph;
        // Characters the atlas does not hold are dropped without moving x. This also catches bytes
        // above 127, which are negative where char is signed.
        if (index < 0 || index >= kGlyphCount) {
            continue;
        }
        const FontAtlas::Glyph& glyph = font.glyphs[static_cast<std::size_t>(index)];
        for (int gy = 0; gy < kFontHeight; ++gy) {
            for (int gx = 0; gx < glyph.width; ++gx) {
                const int tx = x + gx, ty = y + gy;
                if (tx < 0 || ty < 0 || tx >= target.width || ty >= target.height) {
                    continue;
                }
                const double a = font.image.At(glyph.x + gx, gy)[3] / 255.0;
                std::uint8_t* p = target.At(tx, ty);
                // Mixes old and new colour by glyph coverage: 0 keeps the target pixel and 255
                // replaces it.
                p[0] = ToByte((p[0] / 255.0) * (1 - a) + r * a);
                p[1] = ToByte((p[1] / 255.0) * (1 - a) + g * a);
                p[2] = ToByte((p[2] / 255.0) * (1 - a) + b * a);
            }
        }
        x += glyph.width + 1;
    }
}

} // namespace pictures
