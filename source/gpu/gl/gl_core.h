#pragma once

#include "gpu/gl/gl_api.h"
#include "gpu/gl/gl_surface.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gpu {

class GlVertexShader;
class GlPixelShader;

// What a context offers beyond what both OpenGL 4.5 core and WebGL 2 have. The backend asks these,
// never the target it was built for, where the two differ.
struct GlCapabilities {
    std::string renderer;
    // A software rasteriser: block-compressed textures are decoded at creation, since sampling
    // them is slow there.
    bool software = false;
    // Block-compressed families the context samples itself; the others are decoded at creation.
    bool s3tc = false;
    bool rgtc = false;
    bool bptc = false;
    // Texture views (a view of part of a texture, or in another format of its class).
    bool textureViews = false;
    // Channel swizzles of a texture (GL_TEXTURE_SWIZZLE_RGBA).
    bool swizzle = false;
    // 1D textures and arrays of them, cube-map arrays, and multisampled textures to sample.
    bool texture1D = false;
    bool cubeMapArrays = false;
    bool multisampledTextures = false;
    // 16-bit normalised colour formats.
    bool norm16 = false;
    // Sampler addressing and bias.
    bool borderAddressing = false;
    bool mirrorOnceAddressing = false;
    bool lodBias = false;
    // Texel uploads in BGRA order (otherwise 8-bit BGRA rows are swapped to RGBA first).
    bool bgraUploads = false;
    // Depth clamping instead of clipping (GL_DEPTH_CLAMP); without it the vertex shaders keep
    // what the rasterizer state asks to clamp inside the depth range themselves.
    bool depthClamp = false;
    // Sample masks (in the browser reported once and otherwise ignored).
    bool sampleMask = false;
    // Dropping a buffer's contents before it is rewritten (glInvalidateBufferData).
    bool bufferInvalidation = false;
    // Reading a texture's image back directly (glGetTextureImage); otherwise through a framebuffer.
    bool textureReadBack = false;
};

// The uniform of the vertex shaders that keep depth inside the range themselves (contexts without
// depth clamping; see gl_shaders.cpp).
inline constexpr const char* kDepthClampUniform = "gpu_clampDepth";

// Brings a freshly made, current context in line with the conventions every draw relies on, and
// reports what it offers. Each backend (gl/, webgl/) defines it once.
GlCapabilities PrepareContext();

// Takes every error the current context holds, so that the glGetError after a step speaks of that
// step alone.
void ClearGlErrors();

// What every object of one device shares: the OpenGL context (kept alive while any object of the
// device exists, so objects may be released in any order), its capabilities and the linked
// programs of the vertex/pixel shader pairs drawn so far.
class GlCore {
public:
    explicit GlCore(std::unique_ptr<GlSurface> surface);
    ~GlCore();
    GlCore(const GlCore&) = delete;
    GlCore& operator=(const GlCore&) = delete;

    void AddRef() { ++m_references; }
    void Release() {
        if (--m_references == 0) {
            delete this;
        }
    }

    // Makes this device's context current on the calling thread (a no-op when it already is).
    void MakeCurrent();
    GlSurface& Surface() { return *m_surface; }

    bool IsSoftwareRenderer() const { return m_capabilities.software; }
    const std::string& RendererName() const { return m_capabilities.renderer; }
    bool HasS3tc() const { return m_capabilities.s3tc; }
    bool HasRgtc() const { return m_capabilities.rgtc; }
    bool HasBptc() const { return m_capabilities.bptc; }
    const GlCapabilities& Capabilities() const { return m_capabilities; }
    // Whether scissoring is on, as the context last left it: a present's blit must not be
    // scissored, and asking OpenGL would cost a round trip in the browser.
    bool ScissorEnabled() const { return m_scissorEnabled; }
    void SetScissorEnabled(bool enabled) { m_scissorEnabled = enabled; }

    // The program linking `vertex` and `pixel` (pixel may be null); 0 when they do not link.
    GLuint ProgramFor(const GlVertexShader* vertex, const GlPixelShader* pixel);
    // Where depth is clamped by the vertex shader, tells the current program `program` whether to
    // clamp (a uniform set only when it changes).
    void ClampDepthInShader(GLuint program, bool clamp);
    // Deletes the programs a shader is part of; called when the shader is destroyed.
    void ForgetShader(GLuint shader);

    // OpenGL reuses the names of deleted objects, so the context's record of what is bound to
    // texture units, samplers and the program is only trusted while nothing has been deleted.
    void NoteDeletion() { ++m_deletions; }
    std::uint64_t Deletions() const { return m_deletions; }

private:
    struct LinkedProgram {
        GLuint vertex = 0;
        GLuint pixel = 0;
        GLuint program = 0;
        GLint clampDepthLocation = -1;
        bool clampDepth = false;
    };

    std::atomic<std::uint32_t> m_references{1};
    std::unique_ptr<GlSurface> m_surface;
    GlCapabilities m_capabilities;
    std::vector<LinkedProgram> m_programs;
    std::uint64_t m_deletions = 0;
    bool m_scissorEnabled = false;
};

// Holds one reference to a core for the lifetime of an object.
class CoreRef {
public:
    explicit CoreRef(GlCore* core) : m_core(core) { m_core->AddRef(); }
    ~CoreRef() { m_core->Release(); }
    CoreRef(const CoreRef&) = delete;
    CoreRef& operator=(const CoreRef&) = delete;
    GlCore* operator->() const { return m_core; }
    GlCore* Get() const { return m_core; }

private:
    GlCore* m_core;
};

} // namespace gpu
