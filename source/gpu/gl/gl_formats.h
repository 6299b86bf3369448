#pragma once

#include "gpu/format.h"
#include "gpu/gl/gl_api.h"

namespace gpu {

// How a format is stored on the OpenGL side.
struct GlTextureFormat {
    GLenum internalFormat = 0; // 0: OpenGL has no such texture format
    GLenum pixelFormat = 0;    // upload format and type of uncompressed data
    GLenum pixelType = 0;
    bool compressed = false;
    bool depthStencil = false;
    // Channel swizzle for formats OpenGL stores in other channels (A8, BGRX).
    GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    // The uncompressed format a block-compressed texture is stored in where sampling compressed
    // data is slow (software rasterisers), and how its decoded texels are read back.
    GLenum decodedInternalFormat = 0;
    GLenum decodedPixelFormat = 0;
    GLenum decodedPixelType = 0;
};

GlTextureFormat TextureFormatOf(Format format);

struct GlVertexFormat {
    GLint components = 0; // 0: not a vertex format
    GLenum type = 0;
    bool normalized = false;
    bool integer = false;
    GLuint bytes = 0;
};

GlVertexFormat VertexFormatOf(Format format);

} // namespace gpu
