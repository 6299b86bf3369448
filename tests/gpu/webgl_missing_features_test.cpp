#include "gpu/webgl/webgl_missing_features.h"

#include <gtest/gtest.h>

#include <string>

namespace gpu_test {
namespace {

// Every missing feature is named the first time a call needs it, however many others were named
// before, and never again after.
TEST(WebGlMissingFeatures, EachFeatureIsReportedTheFirstTimeItIsNeeded) {
    struct Need {
        const char* feature;
        std::string reported;
    };
    const Need needs[] = {
        {"texture views", "graphics: WebGL 2 has no texture views; nothing done\n"},
        {"texture views", ""},
        {"1D textures", "graphics: WebGL 2 has no 1D textures; nothing done\n"},
        {"multisampled textures", "graphics: WebGL 2 has no multisampled textures; nothing done\n"},
        {"1D textures", ""},
        {"texture views", ""},
        {"reading a texture's image back", "graphics: WebGL 2 has no reading a texture's image back; nothing done\n"},
    };
    gpu::webgl::MissingFeatures missing;
    for (const Need& need : needs) {
        EXPECT_EQ(missing.Need(need.feature), need.reported) << need.feature;
    }
}

} // namespace
} // namespace gpu_test
