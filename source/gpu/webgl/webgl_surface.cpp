#include "gpu/webgl/webgl_surface.h"

#include "platform/console.h"

#include <emscripten/html5.h>
#include <emscripten/html5_webgl.h>

namespace gpu {
namespace {

// The canvas has one WebGL context for the life of the page (asking again hands back the same
// one), so it is made once and never destroyed: devices come and go on it.
EMSCRIPTEN_WEBGL_CONTEXT_HANDLE CanvasContext() {
    static const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = [] {
        EmscriptenWebGLContextAttributes attributes;
        emscripten_webgl_init_context_attributes(&attributes);
        attributes.majorVersion = 2;
        attributes.minorVersion = 0;
        // The layer draws into a back buffer of its own (multisampled where asked) and copies it
        // to the canvas at present: the canvas needs colour only, single-sampled.
        attributes.alpha = EM_FALSE;
        attributes.depth = EM_FALSE;
        attributes.stencil = EM_FALSE;
        attributes.antialias = EM_FALSE;
        attributes.premultipliedAlpha = EM_FALSE;
        attributes.preserveDrawingBuffer = EM_FALSE;
        attributes.enableExtensionsByDefault = EM_FALSE;
        return emscripten_webgl_create_context("#canvas", &attributes);
    }();
    return context;
}

class CanvasSurface final : public GlSurface {
public:
    explicit CanvasSurface(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context) : m_context(context) {}
    bool MakeCurrent() override { return emscripten_webgl_make_context_current(m_context) == EMSCRIPTEN_RESULT_SUCCESS; }
    // The browser shows the canvas when the page's script returns to it; see the swap chain.
    bool SwapBuffers() override { return true; }
    void SetSwapInterval(int) override {}
    bool HasWindow() const override { return true; }
    // The page decides how large the canvas is shown.
    bool SetFullscreen(bool) override { return true; }

private:
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE m_context;
};

} // namespace

std::unique_ptr<GlSurface> CreateCanvasSurface() {
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = CanvasContext();
    if (context <= 0) {
        platform::DebugOutput("graphics: no WebGL 2 context on #canvas\n");
        return nullptr;
    }
    auto surface = std::make_unique<CanvasSurface>(context);
    if (!surface->MakeCurrent()) {
        platform::DebugOutput("graphics: the WebGL 2 context of #canvas cannot be made current\n");
        return nullptr;
    }
    return surface;
}

} // namespace gpu
