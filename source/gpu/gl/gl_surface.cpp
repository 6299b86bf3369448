/*
 * Makes an OpenGL 4.5 core context current and presents with it, either through EGL with no
 * surface at all or through SDL on a window it is handed. The two public functions at the end pick
 * the path: a null window handle gives the headless kind. Each creator makes the context first,
 * wraps it in a surface object that then owns it, and returns that object with the context already
 * current, or null after any failure. The window and the shared EGL display are borrowed and
 * outlive the surface.
 */
#include "gpu/gl/gl_surface.h"

#include "gpu/gl/gl_api.h"

#include "platform/console.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <SDL.h>

#include <cstring>
#include <string>

namespace gpu {
namespace {

class HeadlessSurface final : public GlSurface {
public:
    HeadlessSurface(EGLDisplay display, EGLContext context) : m_display(display), m_context(context) {}
    ~HeadlessSurface() override {
        // Destroying a context that is still current merely marks it for deletion in EGL, so it is
        // unbound first. Another context that happens to be current is left alone.
        if (eglGetCurrentContext() == m_context) {
            eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        }
        eglDestroyContext(m_display, m_context);
        // The display stays initialised: EGL displays are shared process-wide, and terminating
        // it would pull the rug from under any other device on it.
    }
    bool MakeCurrent() override {
        return eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context) == EGL_TRUE;
    }
    bool HasWindow() const override { return false; }
    void DrawableSize(int* width, int* height) const override { *width = *height = 0; }
    // With no framebuffer to show, the interval has no meaning; the flush hands queued commands to
    // the driver without waiting for them.
    bool Present(unsigned) override {
        glFlush();
        return true;
    }
    bool SetFullscreen(bool) override { return true; }

private:
    EGLDisplay m_display;
    EGLContext m_context;
};

class WindowSurface final : public GlSurface {
public:
    WindowSurface(SDL_Window* window, SDL_GLContext context) : m_window(window), m_context(context) {}
    ~WindowSurface() override {
        if (SDL_GL_GetCurrentContext() == m_context) {
            SDL_GL_MakeCurrent(m_window, nullptr);
        }
        SDL_GL_DeleteContext(m_context);
    }
    bool MakeCurrent() override { return SDL_GL_MakeCurrent(m_window, m_context) == 0; }
    bool HasWindow() const override { return true; }
    void DrawableSize(int* width, int* height) const override { SDL_GL_GetDrawableSize(m_window, width, height); }
    bool Present(unsigned syncInterval) override {
        const int interval = static_cast<int>(syncInterval);
        // The swap interval is passed to SDL just when it changes. As m_interval starts at -1, the
        // first present sets it even for interval 0, whatever the driver's default is.
        if (interval != m_interval) {
            m_interval = interval;
            SDL_GL_SetSwapInterval(interval);
        }
        SDL_GL_SwapWindow(m_window);
        return true;
    }
    bool SetFullscreen(bool fullscreen) override {
        // SDL's borderless desktop mode includes the SDL_WINDOW_FULLSCREEN bit, so a window in
        // that mode counts as full screen too and is not switched again.
        const bool isFullscreen = (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN) != 0;
        if (isFullscreen == fullscreen) {
            return true;
        }
        return SDL_SetWindowFullscreen(m_window, fullscreen ? SDL_WINDOW_FULLSCREEN : 0) == 0;
    }

private:
    SDL_Window* m_window;
    SDL_GLContext m_context;
    int m_interval = -1;
};

EGLDisplay SurfacelessDisplay() {
    // The static runs its initialiser once per process, and a failure is remembered as well: later
    // calls get EGL_NO_DISPLAY without trying again.
    static EGLDisplay display = [] {
        const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
        if (extensions == nullptr || std::strstr(extensions, "EGL_MESA_platform_surfaceless") == nullptr) {
            return EGL_NO_DISPLAY;
        }
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay == nullptr) {
            return EGL_NO_DISPLAY;
        }
        EGLDisplay candidate = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (candidate == EGL_NO_DISPLAY || eglInitialize(candidate, nullptr, nullptr) != EGL_TRUE) {
            return EGL_NO_DISPLAY;
        }
        return candidate;
    }();
    return display;
}

// An OpenGL 4.5 core context without any window (EGL surfaceless on Mesa).
std::unique_ptr<GlSurface> CreateHeadlessSurface() {
    EGLDisplay display = SurfacelessDisplay();
    if (display == EGL_NO_DISPLAY || eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) {
        platform::DebugOutput("graphics: no surfaceless EGL display\n");
        return nullptr;
    }
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 4,
                                 EGL_CONTEXT_MINOR_VERSION, 5,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                 EGL_NONE};
    // eglCreateContext makes a context of the API bound by eglBindAPI above, which would otherwise
    // be OpenGL ES. No config is needed because no surface has to match it.
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT) {
        platform::DebugOutput("graphics: no OpenGL 4.5 core context on EGL\n");
        return nullptr;
    }
    auto surface = std::make_unique<HeadlessSurface>(display, context);
    // From here the surface owns the context, so returning null also destroys it.
    if (!surface->MakeCurrent()) {
        return nullptr;
    }
    return surface;
}

// An OpenGL 4.5 core context on an SDL window.
std::unique_ptr<GlSurface> CreateWindowSurface(SDL_Window* window) {
    // SDL reads these attributes when it creates the context, so they have to be set before that
    // call.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr) {
        platform::DebugOutput(std::string("graphics: no OpenGL 4.5 core context on the window: ") + SDL_GetError() +
                              "\n");
        return nullptr;
    }
    auto surface = std::make_unique<WindowSurface>(window, context);
    if (!surface->MakeCurrent()) {
        return nullptr;
    }
    return surface;
}

} // namespace

std::unique_ptr<GlSurface> CreateOffscreenSurface() { return CreateHeadlessSurface(); }

std::unique_ptr<GlSurface> CreateSwapChainSurface(void* outputWindow) {
    return outputWindow != nullptr ? CreateWindowSurface(static_cast<SDL_Window*>(outputWindow))
                                   : CreateHeadlessSurface();
}

} // namespace gpu
