#include "gpu/gl/gl_surface.h"
#include "gpu/webgl/webgl_present_turn.h"

#include "platform/console.h"

#include <emscripten/em_js.h>
#include <emscripten/html5.h>
#include <emscripten/html5_webgl.h>

// The page's canvas as the surface of every device: a browser has no WebGL context without a
// canvas, so devices without a swap chain, and headless swap chains, draw with its context too,
// only without showing anything.
namespace gpu {
namespace {

constexpr const char* kCanvas = "#canvas";

// Tells the page a frame is on the canvas (tests and the page's own display wait for it).
EM_JS(void, NotifyFramePresented, (), {
    if (typeof Module.onFramePresented === 'function') {
        Module.onFramePresented();
    }
});

// Set once the browser takes the context away; it never comes back (the page ends the demo then).
// The event's default is left alone (EM_FALSE): keeping the context for a restore would only make
// the browser hold on to what nothing asks for again.
bool g_contextLost = false;

EM_BOOL OnContextLost(int, const void*, void*) {
    g_contextLost = true;
    return EM_FALSE;
}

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
        const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE made = emscripten_webgl_create_context(kCanvas, &attributes);
        if (made > 0) {
            emscripten_set_webglcontextlost_callback(kCanvas, nullptr, EM_FALSE, OnContextLost);
        }
        return made;
    }();
    return context;
}

class CanvasSurface final : public GlSurface {
public:
    CanvasSurface(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context, bool shown) : m_context(context), m_shown(shown) {}
    bool MakeCurrent() override {
        if (emscripten_webgl_get_current_context() == m_context) {
            return true;
        }
        if (emscripten_webgl_make_context_current(m_context) != EMSCRIPTEN_RESULT_SUCCESS) {
            return false;
        }
        ReadDrawableSize();
        return true;
    }
    bool HasWindow() const override { return m_shown; }
    // The drawing buffer keeps the size the window's creation gave the canvas (the page scales
    // how it is shown); it is read when the surface is made and when fullscreen is asked, not at
    // every present.
    void DrawableSize(int* width, int* height) const override {
        *width = m_width;
        *height = m_height;
    }
    // The browser shows the canvas when the module hands it its turn.
    bool Present(unsigned syncInterval) override {
        if (m_shown && !g_contextLost) {
            NotifyFramePresented();
        }
        if (m_shown) {
            AwaitBrowserTurn(syncInterval > 0);
        }
        return !g_contextLost;
    }
    // The page decides how large the canvas is shown.
    bool SetFullscreen(bool) override {
        ReadDrawableSize();
        return true;
    }

    void ReadDrawableSize() { emscripten_webgl_get_drawing_buffer_size(m_context, &m_width, &m_height); }

private:
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE m_context;
    bool m_shown;
    int m_width = 0;
    int m_height = 0;
};

std::unique_ptr<GlSurface> CreateCanvasSurface(bool shown) {
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = CanvasContext();
    if (context <= 0) {
        platform::DebugOutput("graphics: no WebGL 2 context on #canvas\n");
        return nullptr;
    }
    auto surface = std::make_unique<CanvasSurface>(context, shown);
    if (emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) {
        platform::DebugOutput("graphics: the WebGL 2 context of #canvas cannot be made current\n");
        return nullptr;
    }
    surface->ReadDrawableSize();
    return surface;
}

} // namespace

std::unique_ptr<GlSurface> CreateOffscreenSurface() { return CreateCanvasSurface(false); }

// The swap chain of a window draws to the page's canvas whatever window it is given: the browser
// has one.
std::unique_ptr<GlSurface> CreateSwapChainSurface(void* outputWindow) {
    return CreateCanvasSurface(outputWindow != nullptr);
}

} // namespace gpu
