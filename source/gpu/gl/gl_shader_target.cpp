/*
 * Fixes this backend's shader translation target to desktop GLSL 4.50.
 */
#include "gpu/shader_translation.h"

namespace gpu {

GlslTarget BackendShaderTarget() { return GlslTarget::Desktop450; }

} // namespace gpu
