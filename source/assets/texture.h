#pragma once

#include "gpu/device.h"

#include <cstdint>
#include <string>
#include <vector>

// A 2D RGBA8 texture with a full mip chain, made from an uncompressed 32-bit TGA image read from the
// archive or from disk. Shaders sample `m_shaderView`.
class Texture {
public:
    // The disk image the bitmap font always uses when asked for it.
    static constexpr const char* kFontImagePath = "data/font/font01.tga";

    Texture() = default;
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Reads the image (from the archive with `fromArchive`, else from disk, from kFontImagePath with
    // `useFontPath`), creates the texture, uploads level 0, creates the view and generates the
    // smaller levels. The pixels are freed once uploaded. False on any failure.
    bool Load(gpu::Device* device, gpu::DeviceContext* context, const std::string& path, bool keepRowOrder,
              bool fromArchive, bool useFontPath);

    // Read the image into m_width, m_height and m_pixels (RGBA, rows in stored order when
    // `keepRowOrder`, else reversed). Both close the file on every path.
    bool LoadTargaFromArchive(const std::string& path, bool keepRowOrder);
    bool LoadTargaFromFile(const std::string& path, bool keepRowOrder);

    // Releases the view, then the texture, then any pixels still held. Safe at any point.
    void Release();

    std::vector<std::uint8_t> m_pixels;
    gpu::Texture* m_texture2D = nullptr;
    gpu::ShaderResourceView* m_shaderView = nullptr;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
};
