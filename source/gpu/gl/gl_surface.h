#pragma once

#include <memory>

namespace gpu {

// The OpenGL context a device draws with, and what its presents show on: an SDL window, the
// page's canvas, or nothing (headless).
class GlSurface {
public:
    virtual ~GlSurface() = default;
    virtual bool MakeCurrent() = 0;
    // Whether presents are shown; without a window a present only hands the work to the driver.
    virtual bool HasWindow() const = 0;
    // The size of the default framebuffer the present draws into, in pixels.
    virtual void DrawableSize(int* width, int* height) const = 0;
    // Shows the default framebuffer, waiting for `syncInterval` vertical blanks (0: none); false
    // when the context is lost and nothing can be shown any more.
    virtual bool Present(unsigned syncInterval) = 0;
    virtual bool SetFullscreen(bool fullscreen) = 0;
};

// A context of its own without anything to show on, for devices without a swap chain. Null when
// unavailable.
std::unique_ptr<GlSurface> CreateOffscreenSurface();
// The context of the swap chain of `outputWindow` (an SDL window created with SDL_WINDOW_OPENGL on
// the desktop; in the browser the page's canvas, whatever the handle), or headless when it is null.
// Null on failure.
std::unique_ptr<GlSurface> CreateSwapChainSurface(void* outputWindow);

} // namespace gpu
