/*
 * Makes GLSL ES 3.00, the language of WebGL 2, the shader target.
 */
#include "gpu/shader_translation.h"

namespace gpu {

GlslTarget BackendShaderTarget() { return GlslTarget::Es300; }

} // namespace gpu
