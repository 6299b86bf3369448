#pragma once

#include "gpu/gl/gl_surface.h"

#include <memory>

namespace gpu {

// The WebGL 2 context of the page's canvas ("#canvas"), which every device draws with: a browser
// has no context without a canvas, so devices without a swap chain use it too. Null when the
// browser offers no WebGL 2.
std::unique_ptr<GlSurface> CreateCanvasSurface();

} // namespace gpu
