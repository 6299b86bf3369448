#pragma once

#include "gpu/device.h"
#include "render/light_shader.h"
#include "render/skybox_renderer.h"
#include "scene/math.h"

// The sample's scene: a textured cube lit by one directional light over a cube-map sky, drawn with
// the demo's own light shader and sky-box renderer. The cube, its texture and the sky's faces are
// made here, so the sample needs no archive.
class SampleScene {
public:
    SampleScene() = default;
    ~SampleScene();
    SampleScene(const SampleScene&) = delete;
    SampleScene& operator=(const SampleScene&) = delete;

    // False when a resource cannot be made; a shader that does not compile throws, as in the demo.
    bool Create(gpu::Device* device, gpu::DeviceContext* context);
    // Draws the sky, then the cube turned by `angle` radians.
    bool Draw(const Float4x4& view, const Float4x4& projection, Float4 cameraPosition, float angle);

private:
    bool CreateGeometry();
    bool CreateTextures();

    gpu::Device* m_device = nullptr;
    gpu::DeviceContext* m_context = nullptr;
    LightShader m_lightShader;
    SkyboxRenderer* m_sky = nullptr;
    gpu::Buffer* m_cubeVertices = nullptr;
    gpu::Buffer* m_cubeIndices = nullptr;
    gpu::ShaderResourceView* m_cubeTexture = nullptr;
};
