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

// What a context offers beyond the backend's baseline.
struct GlCapabilities {
    std::string renderer;
    // A software rasteriser: block-compressed textures are decoded at creation, since sampling
    // them is slow there.
    bool software = false;
    // Block-compressed families the context samples itself.
    bool s3tc = false;
    bool rgtc = false;
    bool bptc = false;
};

// Brings a freshly made, current context in line with the conventions every draw relies on, and
// reports what it offers. Each backend (gl/, webgl/) defines it once.
GlCapabilities PrepareContext();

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

    // The program linking `vertex` and `pixel` (pixel may be null); 0 when they do not link.
    GLuint ProgramFor(const GlVertexShader* vertex, const GlPixelShader* pixel);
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
    };

    std::atomic<std::uint32_t> m_references{1};
    std::unique_ptr<GlSurface> m_surface;
    GlCapabilities m_capabilities;
    std::vector<LinkedProgram> m_programs;
    std::uint64_t m_deletions = 0;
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
