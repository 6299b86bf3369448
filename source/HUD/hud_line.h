#pragma once

#include "HUD/font.h"
#include "gpu/device.h"
#include "scene/math.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One line of overlay text: a dynamic vertex buffer with room for m_maxLength glyph quads, a fixed
// index buffer 0, 1, 2, ... and the line's colour. Rewritten whenever its text or place changes.
class HudLine {
public:
    HudLine() = default;
    ~HudLine();
    HudLine(const HudLine&) = delete;
    HudLine& operator=(const HudLine&) = delete;

    // Sizes the buffers for m_maxLength characters (the screen size and m_maxLength are set first),
    // creates them and writes the first text. False on any failure.
    bool CreateLine(gpu::Device* device, gpu::DeviceContext* context, const Font& font, std::string_view text,
                    int x, int y, float red, float green, float blue);

    // Sets the colour, then lays out `text` with its first character's top-left corner at pixel
    // (x, y) from the top-left of the screen and uploads all m_vertexCount vertices (those past the
    // text are zero and cover nothing). False for a text longer than m_maxLength, or when the
    // buffer cannot be mapped; the line then keeps its previous text.
    bool UpdateLine(gpu::DeviceContext* context, const Font& font, std::string_view text, int x, int y, float red,
                    float green, float blue);

    // Binds the buffers as a triangle list for the font shader.
    void Bind(gpu::DeviceContext* context) const;

    // Releases the index buffer, then the vertex buffer.
    void Release();

    gpu::Buffer* m_vertexBuffer = nullptr;
    gpu::Buffer* m_indexBuffer = nullptr;
    std::int32_t m_screenWidth = 0;
    std::int32_t m_screenHeight = 0;
    std::int32_t m_maxLength = 0;
    std::int32_t m_vertexCount = 0;
    std::int32_t m_indexCount = 0;
    Float4 m_color{};
    // What the line shows since the last successful UpdateLine.
    std::string m_text;

private:
    // The vertices being laid out, kept between updates so that a frame allocates nothing.
    std::vector<TextVertex> m_vertices;
};

// The longest text of an overlay line, in characters.
inline constexpr std::int32_t kHudLineMaxLength = 64;
