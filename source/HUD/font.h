#pragma once

#include "gpu/device.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

class Texture;

// Where one character sits in the font image: texture u of its left and right edges and its width
// in pixels.
struct FontGlyph {
    float left = 0.0f;
    float right = 0.0f;
    std::int32_t width = 0;
};
static_assert(sizeof(FontGlyph) == 12);

// One corner of a glyph quad: position in the overlay's centred pixel space, then texture u, v.
struct TextVertex {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float u = 0.0f;
    float v = 0.0f;
};
static_assert(sizeof(TextVertex) == 20);

// The printable ASCII characters the font has glyphs for.
inline constexpr int kFirstGlyphCode = 32;
inline constexpr int kLastGlyphCode = 126;
inline constexpr int kGlyphCount = kLastGlyphCode - kFirstGlyphCode + 1;
// Vertices of one glyph quad (two triangles, not shared).
inline constexpr std::size_t kVerticesPerGlyph = 6;
// Characters without a glyph are drawn as this one, so that a bad text shows instead of vanishing.
inline constexpr char kReplacementCharacter = '?';

// The glyph table, read from disk relative to the working directory.
inline constexpr const char* kGlyphFilePath = "data/font/font01.txt";

// A fixed bitmap font: one image holding the glyphs side by side in one row, and the glyph table
// telling where each one is. Lays out texts as textured quads, one pixel apart.
class Font {
public:
    Font();
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Reads the table of kGlyphCount entries, one per character from 32 to 126 in order, each
    // "code character left right width". False when the file cannot be opened or ends, or holds
    // something else than a number, before the last entry is complete; the table stays allocated.
    bool LoadGlyphs(const std::string& path);

    // LoadGlyphs from kGlyphFilePath, then the font image (Texture::kFontImagePath) with its rows
    // turned top first. False on the first failure.
    bool Load(gpu::Device* device, gpu::DeviceContext* context);

    // Writes six vertices per character of `text` that is not a space, from the start of
    // `vertices`, the first character's top-left corner at (x, y) with y growing upwards. A space
    // only moves x on by m_spaceWidth; every other character by its width plus one. Stops
    // writing when `vertices` is full. Returns the number of vertices written.
    std::size_t BuildGlyphQuads(std::span<TextVertex> vertices, std::string_view text, float x, float y) const;

    // How far BuildGlyphQuads moves x for `text`.
    int TextWidth(std::string_view text) const;

    // The font image's view for the shader; null before a successful Load.
    gpu::ShaderResourceView* TextureView() const;

    // Releases the texture, then the glyph table.
    void Release();

    std::unique_ptr<FontGlyph[]> m_glyphs;
    std::unique_ptr<Texture> m_texture;
    float m_height = 0.0f;
    std::int32_t m_spaceWidth = 0;

private:
    // The glyph drawn for `c`: its own, or the replacement's when it has none.
    const FontGlyph& GlyphOf(char c) const;
};

// Glyph height and space advance of the overlay's font, in pixels.
inline constexpr float kFontHeight = 32.0f;
inline constexpr std::int32_t kFontSpaceWidth = 3;
