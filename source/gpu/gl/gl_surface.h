#pragma once

#include <memory>

struct SDL_Window;

namespace gpu {

// The OpenGL context a device draws with, and the surface it shows frames on (none when headless).
class GlSurface {
public:
    virtual ~GlSurface() = default;
    virtual bool MakeCurrent() = 0;
    // Shows the default framebuffer; nothing to do without a window.
    virtual bool SwapBuffers() = 0;
    virtual void SetSwapInterval(int interval) = 0;
    virtual bool HasWindow() const = 0;
    virtual bool SetFullscreen(bool fullscreen) = 0;
};

// An OpenGL 4.5 core context without any window (EGL surfaceless on Mesa). Null when unavailable.
std::unique_ptr<GlSurface> CreateHeadlessSurface();
// An OpenGL 4.5 core context on an SDL window created with SDL_WINDOW_OPENGL. Null on failure.
std::unique_ptr<GlSurface> CreateWindowSurface(SDL_Window* window);

} // namespace gpu
