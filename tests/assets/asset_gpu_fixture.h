#pragma once

// A headless device and an archive mounted from bytes built by the test, with a textured pipeline
// that draws full-screen quads so that what reached the GPU can be read back.
#include "support/headless_fixture.h"
#include "zip_pack.h"

#include <string>
#include <vector>

namespace asset_test {

class AssetGpuTest : public gpu_test::HeadlessTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Mounts an archive holding exactly these files (directories are added as needed).
    void MountFiles(const std::vector<pack::ZipEntry>& files);

    // Compiles `pixelShader` (HLSL, entry "main") and binds it with a vertex shader that passes the
    // model vertex layout through, a point sampler at s0 and culling off.
    void UseModelPipeline(const std::string& pixelShader);
    gpu::SamplerState* MakePointSampler(float minLod = 0.0f, float maxLod = 1000.0f);
    // Draws two triangles covering the target, texture coordinates (0, 0) top left to (1, 1) bottom
    // right, with the bound pipeline.
    void DrawFullScreenQuad();

    std::string m_archive;
};

// Pixel shaders for UseModelPipeline; the input is the interpolated model vertex.
extern const char* const kSampleTexturePixelShader; // red and green from t0, blue from the normal's z
extern const char* const kSmallestLevelPixelShader; // t0 sampled at its level 10

} // namespace asset_test
