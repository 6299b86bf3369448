#pragma once

// Backend gpu/webgl (the browser): the graphics layer on WebGL 2. It has few files of its own: its
// CMakeLists.txt compiles the OpenGL backend's ../gl/*.cpp again, and gl/gl_api.h includes this
// header instead of desktop OpenGL's, so those files run unchanged on WebGL 2 and ask
// GlCapabilities wherever the two differ. Two things are invisible where they are used:
// - below, macros redirect glBindFramebuffer, glBindVertexArray, glDelete*, glDrawArrays and so on
//   to webgl* functions (webgl_emulation.cpp, with the vertex-array record of
//   webgl_vertex_arrays.cpp), which keep a record of what is bound, since a glGet* in the browser
//   is a round trip;
// - the OpenGL 4.5 direct-state-access calls the gl/ files make are defined in
//   webgl_emulation.cpp by binding, editing and binding back.
// What only the browser has: the canvas's context (webgl_surface.cpp), the browser's turn at each
// present (webgl_present_turn.cpp) and the probe of its extensions (webgl_capabilities.cpp).
// Shaders take the same HLSL route through SPIR-V to GLSL ES 3.00, without SPIRV-Tools' optimiser
// (shader_legalise_dead_members.cpp stands in for it).
//
// The OpenGL the shared gl/ files are written against, on WebGL 2: the OpenGL ES 3.0 entry points
// the browser offers, and the OpenGL 4.5 ones the gl/ files call that WebGL 2 lacks, emulated in
// webgl_emulation.cpp. Enumerants WebGL 2 does not know are defined with OpenGL's values so that
// the shared format and state tables compile; the webgl/ files refuse what they stand for.
#include <GLES3/gl3.h>

// Block-compressed formats, offered through WebGL extensions.
#define GL_COMPRESSED_RGBA_S3TC_DXT1_EXT 0x83F1
#define GL_COMPRESSED_RGBA_S3TC_DXT3_EXT 0x83F2
#define GL_COMPRESSED_RGBA_S3TC_DXT5_EXT 0x83F3
#define GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT 0x8C4D
#define GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT 0x8C4E
#define GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT 0x8C4F
#define GL_COMPRESSED_RED_RGTC1 0x8DBB
#define GL_COMPRESSED_SIGNED_RED_RGTC1 0x8DBC
#define GL_COMPRESSED_RG_RGTC2 0x8DBD
#define GL_COMPRESSED_SIGNED_RG_RGTC2 0x8DBE
#define GL_COMPRESSED_RGBA_BPTC_UNORM 0x8E8C
#define GL_COMPRESSED_SRGB_ALPHA_BPTC_UNORM 0x8E8D
#define GL_COMPRESSED_RGB_BPTC_SIGNED_FLOAT 0x8E8E
#define GL_COMPRESSED_RGB_BPTC_UNSIGNED_FLOAT 0x8E8F

// Formats and pixel layouts of desktop OpenGL that WebGL 2 refuses.
#define GL_BGRA 0x80E1
#define GL_R16 0x822A
#define GL_RG16 0x822C
#define GL_RGBA16 0x805B
#define GL_R16_SNORM 0x8F98
#define GL_RG16_SNORM 0x8F99
#define GL_RGBA16_SNORM 0x8F9B
#define GL_UNSIGNED_SHORT_1_5_5_5_REV 0x8366
#define GL_UNSIGNED_SHORT_4_4_4_4_REV 0x8365

// Rasterizer and sampler states WebGL 2 lacks. EXT_depth_clamp, where offered, takes OpenGL's value.
#define GL_DEPTH_CLAMP 0x864F
#define GL_LINE 0x1B01
#define GL_FILL 0x1B02
#define GL_SAMPLE_MASK 0x8E51
#define GL_CLAMP_TO_BORDER 0x812D
#define GL_MIRROR_CLAMP_TO_EDGE 0x8743
#define GL_TEXTURE_MAX_ANISOTROPY 0x84FE

// Texture targets WebGL 2 lacks; textures of these are refused.
#define GL_TEXTURE_1D 0x0DE0
#define GL_TEXTURE_1D_ARRAY 0x8C18
#define GL_TEXTURE_2D_MULTISAMPLE 0x9100
#define GL_TEXTURE_2D_MULTISAMPLE_ARRAY 0x9102
#define GL_TEXTURE_CUBE_MAP_ARRAY 0x9009

// Texture, sampler and buffer parameters of desktop OpenGL; the backend asks the context's
// capabilities before it sets them.
#define GL_TEXTURE_SWIZZLE_RGBA 0x8E46
#define GL_TEXTURE_LOD_BIAS 0x8501
#define GL_TEXTURE_BORDER_COLOR 0x1004

// Bindings go through the bind-and-restore layer, which keeps the record of what is bound that its
// emulated calls restore from (WebGL answers glGet* with a round trip through the browser), and
// which sets vertex attribute pointers before the draws that read them.
void webglBindFramebuffer(GLenum target, GLuint framebuffer);
void webglBindVertexArray(GLuint vertexArray);
void webglDeleteFramebuffers(GLsizei n, const GLuint* framebuffers);
void webglDeleteVertexArrays(GLsizei n, const GLuint* arrays);
void webglDeleteTextures(GLsizei n, const GLuint* textures);
void webglDeleteBuffers(GLsizei n, const GLuint* buffers);
void webglDrawArrays(GLenum mode, GLint first, GLsizei count);
#ifndef GPU_WEBGL_EMULATION
#define glBindFramebuffer webglBindFramebuffer
#define glBindVertexArray webglBindVertexArray
#define glDeleteFramebuffers webglDeleteFramebuffers
#define glDeleteVertexArrays webglDeleteVertexArrays
#define glDeleteTextures webglDeleteTextures
#define glDeleteBuffers webglDeleteBuffers
#define glDrawArrays webglDrawArrays
#endif

// Creation of named objects.
void glCreateBuffers(GLsizei n, GLuint* buffers);
void glCreateTextures(GLenum target, GLsizei n, GLuint* textures);
void glCreateFramebuffers(GLsizei n, GLuint* framebuffers);
void glCreateRenderbuffers(GLsizei n, GLuint* renderbuffers);
void glCreateSamplers(GLsizei n, GLuint* samplers);
void glCreateVertexArrays(GLsizei n, GLuint* arrays);

// Buffers by name.
void glNamedBufferData(GLuint buffer, GLsizeiptr size, const void* data, GLenum usage);
void glNamedBufferSubData(GLuint buffer, GLintptr offset, GLsizeiptr size, const void* data);
void glInvalidateBufferData(GLuint buffer);

// Framebuffers by name. Attachments of textures are to level `level` of a 2D texture.
void glNamedFramebufferTexture(GLuint framebuffer, GLenum attachment, GLuint texture, GLint level);
void glNamedFramebufferRenderbuffer(GLuint framebuffer, GLenum attachment, GLenum target, GLuint renderbuffer);
void glNamedFramebufferDrawBuffer(GLuint framebuffer, GLenum buffer);
void glNamedFramebufferReadBuffer(GLuint framebuffer, GLenum buffer);
GLenum glCheckNamedFramebufferStatus(GLuint framebuffer, GLenum target);
void glClearNamedFramebufferfv(GLuint framebuffer, GLenum buffer, GLint drawBuffer, const GLfloat* value);
void glClearNamedFramebufferiv(GLuint framebuffer, GLenum buffer, GLint drawBuffer, const GLint* value);
void glClearNamedFramebufferfi(GLuint framebuffer, GLenum buffer, GLint drawBuffer, GLfloat depth, GLint stencil);
void glBlitNamedFramebuffer(GLuint read, GLuint draw, GLint srcX0, GLint srcY0, GLint srcX1, GLint srcY1,
                            GLint dstX0, GLint dstY0, GLint dstX1, GLint dstY1, GLbitfield mask, GLenum filter);

// Textures and renderbuffers by name. Cube-map faces are the depth coordinate of the 3D calls, as
// in OpenGL 4.5.
void glBindTextureUnit(GLuint unit, GLuint texture);
void glGenerateTextureMipmap(GLuint texture);
void glTextureStorage2D(GLuint texture, GLsizei levels, GLenum internalFormat, GLsizei width, GLsizei height);
void glTextureStorage3D(GLuint texture, GLsizei levels, GLenum internalFormat, GLsizei width, GLsizei height,
                        GLsizei depth);
void glTextureSubImage2D(GLuint texture, GLint level, GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                         GLenum type, const void* pixels);
void glTextureSubImage3D(GLuint texture, GLint level, GLint x, GLint y, GLint z, GLsizei width, GLsizei height,
                         GLsizei depth, GLenum format, GLenum type, const void* pixels);
void glCompressedTextureSubImage2D(GLuint texture, GLint level, GLint x, GLint y, GLsizei width, GLsizei height,
                                   GLenum format, GLsizei size, const void* data);
void glCompressedTextureSubImage3D(GLuint texture, GLint level, GLint x, GLint y, GLint z, GLsizei width,
                                   GLsizei height, GLsizei depth, GLenum format, GLsizei size, const void* data);
void glNamedRenderbufferStorageMultisample(GLuint renderbuffer, GLsizei samples, GLenum internalFormat,
                                           GLsizei width, GLsizei height);

// What WebGL 2 has no counterpart of. The backend does not call these where the context's
// capabilities say so; they are here for the code that is shared, and report a call once.
void glTextureStorage1D(GLuint texture, GLsizei levels, GLenum internalFormat, GLsizei width);
void glTextureStorage2DMultisample(GLuint texture, GLsizei samples, GLenum internalFormat, GLsizei width,
                                   GLsizei height, GLboolean fixedSampleLocations);
void glTextureSubImage1D(GLuint texture, GLint level, GLint x, GLsizei width, GLenum format, GLenum type,
                         const void* pixels);
void glTextureParameteriv(GLuint texture, GLenum name, const GLint* values);
void glTextureView(GLuint texture, GLenum target, GLuint original, GLenum internalFormat, GLuint minLevel,
                   GLuint levels, GLuint minLayer, GLuint layers);
void glGetTextureImage(GLuint texture, GLint level, GLenum format, GLenum type, GLsizei size, void* pixels);

// Vertex arrays by name, with attribute formats kept apart from the buffers they read (see
// webgl_vertex_arrays.h for how they become vertex attribute pointers).
void glEnableVertexArrayAttrib(GLuint vertexArray, GLuint index);
void glVertexArrayAttribFormat(GLuint vertexArray, GLuint index, GLint size, GLenum type, GLboolean normalized,
                               GLuint relativeOffset);
void glVertexArrayAttribIFormat(GLuint vertexArray, GLuint index, GLint size, GLenum type, GLuint relativeOffset);
void glVertexArrayAttribBinding(GLuint vertexArray, GLuint index, GLuint binding);
void glVertexArrayBindingDivisor(GLuint vertexArray, GLuint binding, GLuint divisor);
void glVertexArrayVertexBuffer(GLuint vertexArray, GLuint binding, GLuint buffer, GLintptr offset, GLsizei stride);
void glVertexArrayElementBuffer(GLuint vertexArray, GLuint buffer);
void glDrawElementsBaseVertex(GLenum mode, GLsizei count, GLenum type, const void* indices, GLint baseVertex);

// Per-viewport and per-draw-buffer state: WebGL 2 has one viewport and one set of blend states
// for all draw buffers, and the layer binds one render target, so index 0 is applied and the
// other indices are ignored.
void glViewportIndexedf(GLuint index, GLfloat x, GLfloat y, GLfloat width, GLfloat height);
void glDepthRangeIndexed(GLuint index, double nearValue, double farValue);
void glEnablei(GLenum capability, GLuint index);
void glDisablei(GLenum capability, GLuint index);
void glBlendFuncSeparatei(GLuint buffer, GLenum srcRgb, GLenum dstRgb, GLenum srcAlpha, GLenum dstAlpha);
void glBlendEquationSeparatei(GLuint buffer, GLenum modeRgb, GLenum modeAlpha);
void glColorMaski(GLuint buffer, GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha);

// States WebGL 2 cannot honour: reported once and otherwise ignored (all samples written,
// polygons filled).
void glSampleMaski(GLuint maskNumber, GLbitfield mask);
void glPolygonMode(GLenum face, GLenum mode);
