/*
 * A set of names already seen decides whether a request yields text.
 */
#include "gpu/webgl/webgl_missing_features.h"

namespace gpu::webgl {

std::string MissingFeatures::Need(std::string_view feature) {
    // One emplace both tests for the name and records it.
    if (!m_reported.emplace(feature).second) {
        return {};
    }
    return "graphics: WebGL 2 has no " + std::string(feature) + "; nothing done\n";
}

} // namespace gpu::webgl
