#pragma once

#include "gpu/device.h"
#include "platform/message_box.h"
#include "scene/math.h"

class Application;

// The device, its immediate context and the swap chain of the demo window, with the back buffer's
// target, the depth-stencil buffer, the common render states and the three matrices the drawing
// code reads. Members start null and are released by Release.
class GraphicsDevice {
public:
    GraphicsDevice() = default;
    ~GraphicsDevice() = default;
    GraphicsDevice(const GraphicsDevice&) = delete;
    GraphicsDevice& operator=(const GraphicsDevice&) = delete;

    // Creates everything for a width x height back buffer on `window` (null: a headless swap chain,
    // for tests and tools) with the given far and near planes. False on the first failed creation;
    // what was created is left for Release.
    bool Initialise(int width, int height, platform::WindowHandle window, float screenDepth, float screenNear,
                    Application* owner);
    // Clears the back buffer to opaque black and the depth to 1.
    void BeginScene();
    // Presents; the first successful present of the process starts the music clock at 0.
    void EndScene();
    // Leaves full screen, then releases every member (safe after a partial Initialise).
    void Release();

    Application* m_owner = nullptr;
    bool m_vsync = false;
    gpu::Viewport m_viewport;
    gpu::BlendState* m_alphaDisabledBlendState = nullptr;
    gpu::BlendState* m_alphaEnabledBlendState = nullptr;
    gpu::DepthStencilState* m_depthStencilState = nullptr;
    gpu::DepthStencilState* m_noDepthWriteState = nullptr;
    gpu::DepthStencilView* m_depthStencilView = nullptr;
    gpu::Device* m_device = nullptr;
    gpu::DeviceContext* m_context = nullptr;
    gpu::RasterizerState* m_rasterizerState = nullptr;
    gpu::RenderTargetView* m_renderTargetView = nullptr;
    gpu::Texture* m_depthStencilBuffer = nullptr;
    gpu::SwapChain* m_swapChain = nullptr;
    Float4x4 m_orthoMatrix{};
    Float4x4 m_projectionMatrix{};
    Float4x4 m_worldMatrix{};
    float m_aspectRatio = 0.0f;
};

// The description of the state that tests depth without writing it (the application creates
// m_noDepthWriteState from it).
gpu::DepthStencilDesc NoDepthWriteDesc();

// Whether a present has succeeded in this process (then the music has been started).
bool FirstPresentDone();
// Clears the first-present latch. The demo never does; tests that present with several devices do.
void ResetFirstPresentLatch();
