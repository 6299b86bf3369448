// The renderers' shaders are the files beside their sources, built into the program byte for byte:
// what the release compiles is exactly what an author edits.
#include "render/fade_overlay.h"
#include "render/light_shader.h"
#include "render/skybox_renderer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace {

TEST(ShaderFiles, TheProgramsTextsAreTheFilesByteForByte) {
    struct Case {
        const char* file;
        std::string_view text;
    };
    const Case cases[] = {
        {"source/render/light.vs", kLightVertexShaderText},   {"source/render/light.ps", kLightPixelShaderText},
        {"source/render/skybox.vs", kSkyboxVertexShaderText}, {"source/render/skybox.ps", kSkyboxPixelShaderText},
        {"source/render/fade.vs", kFadeVertexShaderText},     {"source/render/fade.ps", kFadePixelShaderText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::ifstream file(std::filesystem::path(SHADER_FILES_TEST_SOURCE_DIR) / c.file, std::ios::binary);
        ASSERT_TRUE(file.is_open());
        std::ostringstream bytes;
        bytes << file.rdbuf();
        EXPECT_EQ(bytes.str(), c.text);
        // A C string's end just past the text, for callers that want one, and none inside it.
        EXPECT_EQ(c.text.data()[c.text.size()], '\0');
        EXPECT_EQ(c.text.find('\0'), std::string_view::npos);
    }
}

} // namespace
