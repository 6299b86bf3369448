/*
 * Keeps one line of text in GPU buffers sized once for the longest text allowed. CreateLine makes
 * the buffers and hands over to UpdateLine, which lays the text out in a CPU copy through Font and
 * uploads all of it. Bind then prepares the context for an indexed draw of m_indexCount indices,
 * in which the unused vertices collapse to nothing.
 */
#include "HUD/hud_line.h"

#include <cstring>
#include <numeric>
#include <vector>

HudLine::~HudLine() {
    Release();
}

bool HudLine::CreateLine(gpu::Device* device, gpu::DeviceContext* context, const Font& font, std::string_view text,
                         int x, int y, float red, float green, float blue) {
    if (device == nullptr || context == nullptr || m_maxLength <= 0) {
        return false;
    }
    // A limit of 64 characters gives 384 vertices, 7680 bytes. Quads share no vertices, so there
    // are as many indices.
    m_vertexCount = static_cast<std::int32_t>(kVerticesPerGlyph) * m_maxLength;
    m_indexCount = m_vertexCount;
    // Release leaves the two counts alone, so they may be set before it.
    Release();

    const std::vector<TextVertex> vertices(static_cast<std::size_t>(m_vertexCount));
    gpu::BufferDesc vertexDesc;
    vertexDesc.byteWidth = static_cast<std::uint32_t>(vertices.size() * sizeof(TextVertex));
    vertexDesc.usage = gpu::Usage::Dynamic;
    vertexDesc.bindFlags = gpu::kBindVertexBuffer;
    vertexDesc.cpuAccessFlags = gpu::kCpuAccessWrite;
    const gpu::SubresourceData vertexData{vertices.data(), 0, 0};
    if (gpu::Failed(device->CreateBuffer(vertexDesc, &vertexData, &m_vertexBuffer))) {
        return false;
    }

    std::vector<std::uint32_t> indices(static_cast<std::size_t>(m_indexCount));
    std::iota(indices.begin(), indices.end(), 0u);
    gpu::BufferDesc indexDesc;
    indexDesc.byteWidth = static_cast<std::uint32_t>(indices.size() * sizeof(std::uint32_t));
    indexDesc.usage = gpu::Usage::Default;
    indexDesc.bindFlags = gpu::kBindIndexBuffer;
    const gpu::SubresourceData indexData{indices.data(), 0, 0};
    if (gpu::Failed(device->CreateBuffer(indexDesc, &indexData, &m_indexBuffer))) {
        return false;
    }
    return UpdateLine(context, font, text, x, y, red, green, blue);
}

bool HudLine::UpdateLine(gpu::DeviceContext* context, const Font& font, std::string_view text, int x, int y,
                         float red, float green, float blue) {
    // Set before the checks, so a rejected text still changes the colour.
    m_color = {red, green, blue, 1.0f};
    // With the buffer sized from the same limit, a text that passes always fits, and
    // BuildGlyphQuads never cuts it short.
    if (text.size() > static_cast<std::size_t>(m_maxLength)) {
        return false;
    }
    if (context == nullptr || m_vertexBuffer == nullptr) {
        return false;
    }
    // Every vertex past the text is zero, so that it covers nothing.
    m_vertices.assign(static_cast<std::size_t>(m_vertexCount), TextVertex{});
    // The device's orthographic projection is centred on the screen with y up.
    const int left = x - m_screenWidth / 2;
    // On an 800 x 600 screen, pixel (10, 10) becomes (-390, 290).
    const int top = m_screenHeight / 2 - y;
    font.BuildGlyphQuads(m_vertices, text, static_cast<float>(left), static_cast<float>(top));

    gpu::MappedSubresource mapped;
    if (gpu::Failed(context->Map(m_vertexBuffer, 0, gpu::MapType::WriteDiscard, 0, &mapped))) {
        return false;
    }
    // The whole buffer is copied because the discard dropped its old contents; copying only the
    // text would leave undefined vertices to be drawn.
    std::memcpy(mapped.data, m_vertices.data(), m_vertices.size() * sizeof(TextVertex));
    context->Unmap(m_vertexBuffer, 0);
    m_text = text;
    return true;
}

void HudLine::Bind(gpu::DeviceContext* context) const {
    const std::uint32_t stride = sizeof(TextVertex);
    const std::uint32_t offset = 0;
    context->IASetVertexBuffers(0, 1, &m_vertexBuffer, &stride, &offset);
    context->IASetIndexBuffer(m_indexBuffer, gpu::Format::R32_UInt, 0);
    context->IASetPrimitiveTopology(gpu::PrimitiveTopology::TriangleList);
}

void HudLine::Release() {
    gpu::SafeRelease(m_indexBuffer);
    gpu::SafeRelease(m_vertexBuffer);
    m_vertices = {};
}
