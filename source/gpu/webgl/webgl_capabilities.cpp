#include "gpu/gl/gl_core.h"

#include <emscripten/html5_webgl.h>

namespace gpu {
namespace {

bool Enable(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context, const char* extension) {
    return emscripten_webgl_enable_extension(context, extension) == EM_TRUE;
}

} // namespace

GlCapabilities PrepareContext() {
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_get_current_context();
    GlCapabilities capabilities;
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    capabilities.renderer = renderer != nullptr ? renderer : "";
    // Block-compressed families the browser offers are sampled as they are; the others are decoded
    // at creation (see gl/gl_texture.cpp).
    capabilities.s3tc = Enable(context, "WEBGL_compressed_texture_s3tc") &&
                        Enable(context, "WEBGL_compressed_texture_s3tc_srgb");
    capabilities.rgtc = Enable(context, "EXT_texture_compression_rgtc");
    capabilities.bptc = Enable(context, "EXT_texture_compression_bptc");
    // Rasterizer states without depth clipping clamp depth where the browser can; elsewhere the
    // vertex shaders keep such draws inside the depth range (see the shader translation).
    capabilities.depthClamp = Enable(context, "EXT_depth_clamp");
    capabilities.norm16 = Enable(context, "EXT_texture_norm16");
    // Floating-point render targets and linear filtering of 32-bit float textures, which WebGL 2
    // leaves to extensions; anisotropic filtering likewise.
    Enable(context, "EXT_color_buffer_float");
    Enable(context, "OES_texture_float_linear");
    Enable(context, "EXT_texture_filter_anisotropic");
    // Everything else GlCapabilities names is OpenGL 4.5's alone and stays off.
    // Clip-space depth 0..1 is moved to -1..1 by the vertex shaders (GlslTarget::Es300); cube maps
    // filter across faces and point sizes come from the vertex shader in WebGL 2 without asking.
    return capabilities;
}

} // namespace gpu
