/*
 * Lets the driver decompress blocks by uploading them to a temporary texture and reading its
 * texels back.
 */
#include "gpu/gl/gl_driver_decode.h"

namespace gpu {

std::vector<std::uint8_t> DecodeBlocksWithDriver(const GlTextureFormat& format, const void* blocks,
                                                 std::size_t blockBytes, std::uint32_t width,
                                                 std::uint32_t height) {
    const auto w = static_cast<GLsizei>(width);
    const auto h = static_cast<GLsizei>(height);
    GLuint scratch = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &scratch);
    glTextureStorage2D(scratch, 1, format.internalFormat, w, h);
    glCompressedTextureSubImage2D(scratch, 0, 0, 0, w, h, format.internalFormat, static_cast<GLsizei>(blockBytes),
                                  blocks);
    // Bytes per decoded texel: four half floats take 8, two byte channels 2, one channel 1, and
    // RGBA bytes 4. A 4 x 4 RG image therefore needs 32 bytes.
    const std::size_t texelBytes = format.decodedPixelType == GL_HALF_FLOAT ? 8u
                                   : format.decodedPixelFormat == GL_RG     ? 2u
                                   : format.decodedPixelFormat == GL_RED    ? 1u
                                                                            : 4u;
    std::vector<std::uint8_t> texels(texelBytes * width * height);
    // With the default alignment of 4, a row of three one-byte texels would be padded to 4 bytes
    // and overrun the tightly sized vector.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTextureImage(scratch, 0, format.decodedPixelFormat, format.decodedPixelType,
                      static_cast<GLsizei>(texels.size()), texels.data());
    // Puts back the GL default, as this is context state that later readbacks share.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glDeleteTextures(1, &scratch);
    if (glGetError() != GL_NO_ERROR) {
        texels.clear();
    }
    return texels;
}

} // namespace gpu
