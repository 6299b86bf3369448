/*
 * Carries an image from a TGA file to a sampled GPU texture. Load picks a reader, which fills the
 * size and pixel members, then creates the texture, uploads level 0, makes the view and has the
 * device derive the smaller levels. If a GPU step fails, whatever was created stays in the members
 * until Release.
 */
#include "assets/texture.h"

#include "assets/file_byte_sources.h"
#include "assets/targa_reader.h"

Texture::~Texture() {
    Release();
}

bool Texture::Load(gpu::Device* device, gpu::DeviceContext* context, const std::string& path,
                   bool keepRowOrder, bool fromArchive, bool useFontPath) {
    // The archive flag wins: useFontPath counts only for disk reads, where it replaces the given
    // path.
    const bool read = fromArchive ? LoadTargaFromArchive(path, keepRowOrder)
                                  : LoadTargaFromFile(useFontPath ? kFontImagePath : path, keepRowOrder);
    if (!read || device == nullptr || context == nullptr) {
        return false;
    }
    gpu::TextureDesc desc;
    desc.dimension = gpu::TextureDimension::Texture2D;
    desc.width = static_cast<std::uint32_t>(m_width);
    desc.height = static_cast<std::uint32_t>(m_height);
    desc.mipLevels = 0; // the full chain
    desc.arraySize = 1;
    desc.format = gpu::Format::R8G8B8A8_UNorm;
    desc.usage = gpu::Usage::Default;
    // Mip generation samples one level and renders into the next, so the texture needs both
    // bindings.
    desc.bindFlags = gpu::kBindShaderResource | gpu::kBindRenderTarget;
    desc.miscFlags = gpu::kMiscGenerateMips;
    if (gpu::Failed(device->CreateTexture(desc, nullptr, &m_texture2D))) {
        return false;
    }
    // The row pitch is 4 bytes per pixel without padding: a width of 256 gives 1024.
    context->UpdateSubresource(m_texture2D, 0, nullptr, m_pixels.data(), desc.width * 4, 0);

    gpu::ShaderResourceViewDesc viewDesc;
    viewDesc.format = gpu::Format::R8G8B8A8_UNorm;
    viewDesc.viewDimension = gpu::ViewDimension::Texture2D;
    viewDesc.mostDetailedMip = 0;
    viewDesc.mipLevels = ~0u; // every level
    if (gpu::Failed(device->CreateShaderResourceView(m_texture2D, &viewDesc, &m_shaderView))) {
        return false;
    }
    // Must follow the upload, because the smaller levels are computed from level 0.
    context->GenerateMips(m_shaderView);
    m_pixels = {};
    return true;
}

bool Texture::LoadTargaFromArchive(const std::string& path, bool keepRowOrder) {
    ArchiveByteSource source(path);
    return source.IsOpen() && ReadTarga(source, keepRowOrder, m_width, m_height, m_pixels);
}

bool Texture::LoadTargaFromFile(const std::string& path, bool keepRowOrder) {
    DiskByteSource source(path);
    if (!source.IsOpen()) {
        return false;
    }
    const bool read = ReadTarga(source, keepRowOrder, m_width, m_height, m_pixels);
    // Close comes first in the expression so that it runs even after a failed read; a failed close
    // also fails the load.
    return source.Close() && read;
}

void Texture::Release() {
    gpu::SafeRelease(m_shaderView);
    gpu::SafeRelease(m_texture2D);
    m_pixels = {};
}
