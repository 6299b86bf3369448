/*
 * Parses the glyph table, loads the font image and turns text into textured triangles. Layout and
 * measuring look characters up in the same table and must keep the same advance rule, or a
 * measured width no longer matches the drawn text; without a table both give 0. Glyph height and
 * space width do not come from the table: they are members to be set before laying out.
 */
#include "HUD/font.h"

#include "assets/texture.h"

#include <fstream>
#include <locale>

namespace {

// Reads characters up to and including the next space. False when the stream ends first.
bool SkipPastSpace(std::istream& stream) {
    std::istream::int_type c;
    while ((c = stream.get()) != std::istream::traits_type::eof()) {
        if (c == ' ') {
            return true;
        }
    }
    return false;
}

} // namespace

// Defined here rather than in the header because the unique_ptr member needs the complete Texture
// type, which the header only declares.
Font::Font() = default;

Font::~Font() {
    Release();
}

bool Font::LoadGlyphs(const std::string& path) {
    m_glyphs = std::make_unique<FontGlyph[]>(kGlyphCount);
    std::ifstream file(path);
    if (!file.is_open()) {
        return false;
    }
    file.imbue(std::locale::classic());
    // For "65 A 0.1 0.2 7" the first skip eats "65 " and the second "A ". The line break left
    // after the width is eaten by the next entry's first skip.
    for (int i = 0; i < kGlyphCount; ++i) {
        // Skip the decimal code, then the character itself (for the space entry, that space).
        if (!SkipPastSpace(file) || !SkipPastSpace(file)) {
            return false;
        }
        FontGlyph glyph;
        if (!(file >> glyph.left >> glyph.right >> glyph.width)) {
            return false;
        }
        m_glyphs[static_cast<std::size_t>(i)] = glyph;
    }
    return true;
}

bool Font::Load(gpu::Device* device, gpu::DeviceContext* context) {
    if (!LoadGlyphs(kGlyphFilePath)) {
        return false;
    }
    m_texture = std::make_unique<Texture>();
    return m_texture->Load(device, context, Texture::kFontImagePath, false, false, true);
}

const FontGlyph& Font::GlyphOf(char c) const {
    // 'A' (65) gives index 33; a line break (10) is out of range and becomes '?', index 31.
    // Callers check that the table exists.
    int code = static_cast<unsigned char>(c);
    if (code < kFirstGlyphCode || code > kLastGlyphCode) {
        code = kReplacementCharacter;
    }
    return m_glyphs[static_cast<std::size_t>(code - kFirstGlyphCode)];
}

std::size_t Font::BuildGlyphQuads(std::span<TextVertex> vertices, std::string_view text, float x, float y) const {
    std::size_t written = 0;
    if (m_glyphs == nullptr) {
        return written;
    }
    for (const char c : text) {
        if (c == ' ') {
            x += static_cast<float>(m_spaceWidth);
            continue;
        }
        const FontGlyph& glyph = GlyphOf(c);
        const float w = static_cast<float>(glyph.width);
        const float h = m_height;
        // Only whole quads are written: room for 10 vertices takes one glyph and leaves 4
        // untouched.
        if (vertices.size() - written < kVerticesPerGlyph) {
            break;
        }
        // Two clockwise triangles: top-left, bottom-right, bottom-left; top-left, top-right,
        // bottom-right.
        const TextVertex quad[kVerticesPerGlyph] = {
            {x, y, 0.0f, glyph.left, 0.0f},         {x + w, y - h, 0.0f, glyph.right, 1.0f},
            {x, y - h, 0.0f, glyph.left, 1.0f},     {x, y, 0.0f, glyph.left, 0.0f},
            {x + w, y, 0.0f, glyph.right, 0.0f},    {x + w, y - h, 0.0f, glyph.right, 1.0f},
        };
        for (const TextVertex& vertex : quad) {
            vertices[written++] = vertex;
        }
        x += w + 1.0f;
    }
    return written;
}

int Font::TextWidth(std::string_view text) const {
    int width = 0;
    if (m_glyphs == nullptr) {
        return width;
    }
    for (const char c : text) {
        // Widths 7 and 6 around a space of 3 give 8 + 3 + 7 = 18; the gap after the last glyph
        // counts too.
        width += c == ' ' ? m_spaceWidth : GlyphOf(c).width + 1;
    }
    return width;
}

gpu::ShaderResourceView* Font::TextureView() const {
    return m_texture != nullptr ? m_texture->m_shaderView : nullptr;
}

void Font::Release() {
    if (m_texture != nullptr) {
        m_texture->Release();
        m_texture.reset();
    }
    m_glyphs.reset();
}
