#include "gpu/gl/gl_core.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace gpu {
namespace {

bool HasExtension(const char* name) {
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const auto* extension = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (extension != nullptr && std::strcmp(extension, name) == 0) {
            return true;
        }
    }
    return false;
}

// DEMO_GL_WITHOUT names capabilities (comma-separated) the backend is to do without although the
// driver has them, so that the paths other contexts take (the browser's) can be drawn and checked
// here; the names are those of the table below.
void HideAsked(GlCapabilities& capabilities) {
    const char* asked = std::getenv("DEMO_GL_WITHOUT");
    if (asked == nullptr) {
        return;
    }
    const std::string list = std::string(",") + asked + ",";
    const auto hidden = [&](const char* name) { return list.find(std::string(",") + name + ",") != std::string::npos; };
    struct Named {
        const char* name;
        bool GlCapabilities::*flag;
    };
    static constexpr Named kNamed[] = {
        {"depth-clamp", &GlCapabilities::depthClamp},
        {"texture-views", &GlCapabilities::textureViews},
        {"swizzle", &GlCapabilities::swizzle},
        {"texture-1d", &GlCapabilities::texture1D},
        {"cube-map-arrays", &GlCapabilities::cubeMapArrays},
        {"multisampled-textures", &GlCapabilities::multisampledTextures},
        {"norm16", &GlCapabilities::norm16},
        {"bgra-uploads", &GlCapabilities::bgraUploads},
        {"lod-bias", &GlCapabilities::lodBias},
        {"border", &GlCapabilities::borderAddressing},
        {"mirror-once", &GlCapabilities::mirrorOnceAddressing},
        {"buffer-invalidation", &GlCapabilities::bufferInvalidation},
        {"s3tc", &GlCapabilities::s3tc},
        {"rgtc", &GlCapabilities::rgtc},
        {"bptc", &GlCapabilities::bptc},
    };
    for (const Named& named : kNamed) {
        if (hidden(named.name)) {
            capabilities.*named.flag = false;
        }
    }
}

} // namespace

GlCapabilities PrepareContext() {
    GlCapabilities capabilities;
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    capabilities.renderer = renderer != nullptr ? renderer : "";
    capabilities.software = capabilities.renderer.find("llvmpipe") != std::string::npos ||
                            capabilities.renderer.find("softpipe") != std::string::npos;
    capabilities.s3tc = HasExtension("GL_EXT_texture_compression_s3tc");
    // RGTC and BPTC are core in OpenGL 4.5.
    capabilities.rgtc = true;
    capabilities.bptc = true;
    capabilities.textureViews = true;
    capabilities.swizzle = true;
    capabilities.texture1D = true;
    capabilities.cubeMapArrays = true;
    capabilities.multisampledTextures = true;
    capabilities.norm16 = true;
    capabilities.borderAddressing = true;
    capabilities.mirrorOnceAddressing = true;
    capabilities.lodBias = true;
    capabilities.bgraUploads = true;
    capabilities.depthClamp = true;
    capabilities.sampleMask = true;
    capabilities.textureReadBack = true;
    capabilities.bufferInvalidation = true;
    // Conventions every draw relies on: depth 0..1 in clip space, filtering across cube faces,
    // point sizes from the vertex shader.
    glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
    glEnable(GL_PROGRAM_POINT_SIZE);
    HideAsked(capabilities);
    return capabilities;
}

} // namespace gpu
