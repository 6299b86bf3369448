/*
 * Turns model text into GPU buffers ready for a triangle-list draw. Load runs the steps in order:
 * text to m_vertices, vertices to the two buffers, then the texture. Each step leaves its result
 * in members, and Release frees them all, so a load that stops halfway is cleaned up by Release or
 * the destructor.
 */
#include "assets/model.h"

#include "archive/archive.h"
#include "assets/texture.h"

#include <limits>
#include <numeric>

namespace {

constexpr std::uint32_t kVertexStride = sizeof(ModelVertex);
constexpr std::uint32_t kIndexBytes = sizeof(std::uint32_t);

} // namespace

Model::~Model() {
    Release();
}

bool Model::Load(gpu::Device* device, gpu::DeviceContext* context, const std::string& modelPath,
                 const std::string& texturePath) {
    const std::string text = ReadArchiveFile(modelPath);
    if (!ParseModelText(text) || !BuildBuffers(device)) {
        return false;
    }
    // Stored in the member before loading, so a failed texture load still leaves an object that
    // Release frees.
    m_texture = new Texture();
    return m_texture->Load(device, context, texturePath, /*keepRowOrder=*/true, /*fromArchive=*/true,
                           /*useFontPath=*/false);
}

bool Model::ParseModelText(const std::string& text) {
    if (!ParseModelVertices(text, m_vertices)) {
        m_vertexCount = 0;
        m_indexCount = 0;
        return false;
    }
    // The count fits: it was read as a 32-bit signed number.
    m_vertexCount = static_cast<std::int32_t>(m_vertices.size());
    // One index per vertex, since the file format shares no vertices between triangles.
    m_indexCount = m_vertexCount;
    return true;
}

bool Model::BuildBuffers(gpu::Device* device) {
    const auto count = static_cast<std::uint32_t>(m_vertexCount);
    // An empty buffer is refused by the device; a buffer beyond 4 GiB cannot be described.
    if (device == nullptr || m_vertexCount <= 0 || m_vertices.size() != count ||
        count > std::numeric_limits<std::uint32_t>::max() / kVertexStride) {
        return false;
    }
    // The vertex array already has the buffer's layout, so it is handed over as it is.
    gpu::BufferDesc vertexDesc;
    vertexDesc.byteWidth = count * kVertexStride;
    vertexDesc.usage = gpu::Usage::Default;
    vertexDesc.bindFlags = gpu::kBindVertexBuffer;
    const gpu::SubresourceData vertexData{m_vertices.data(), 0, 0};
    if (gpu::Failed(device->CreateBuffer(vertexDesc, &vertexData, &m_vertexBuffer))) {
        return false;
    }

    std::vector<std::uint32_t> indices(count);
    // Indices simply count up: six vertices give 0 1 2 3 4 5, two triangles in file order.
    std::iota(indices.begin(), indices.end(), 0u);
    gpu::BufferDesc indexDesc;
    indexDesc.byteWidth = count * kIndexBytes;
    indexDesc.usage = gpu::Usage::Default;
    indexDesc.bindFlags = gpu::kBindIndexBuffer;
    const gpu::SubresourceData indexData{indices.data(), 0, 0};
    return gpu::Succeeded(device->CreateBuffer(indexDesc, &indexData, &m_indexBuffer));
}

void Model::Bind(gpu::DeviceContext* context) {
    const std::uint32_t stride = kVertexStride;
    const std::uint32_t offset = 0;
    context->IASetVertexBuffers(0, 1, &m_vertexBuffer, &stride, &offset);
    // The format must match the 32-bit elements BuildBuffers writes.
    context->IASetIndexBuffer(m_indexBuffer, gpu::Format::R32_UInt, 0);
    context->IASetPrimitiveTopology(gpu::PrimitiveTopology::TriangleList);
}

void Model::Release() {
    if (m_texture != nullptr) {
        m_texture->Release();
        delete m_texture;
        m_texture = nullptr;
    }
    gpu::SafeRelease(m_indexBuffer);
    gpu::SafeRelease(m_vertexBuffer);
    // Assigning an empty vector gives the memory back, which clear() would not.
    m_vertices = {};
}
