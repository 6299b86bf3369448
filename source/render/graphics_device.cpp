/*
 * Creates the device, swap chain, colour and depth targets and the basic pipeline state, then
 * frames each picture with a clear and a present. Initialise returns false at the first failure
 * and leaves what it already made in the members for Release. BeginScene and EndScene enclose a
 * frame's drawing, and the first present that succeeds also starts playback through the owner.
 * That latch belongs to the process, not the object, so a second GraphicsDevice does not start
 * playback again unless the latch is reset.
 */
#include "render/graphics_device.h"

#include "app/application.h"
#include "app/demo_settings.h"

namespace {

// Set by the first successful present of the process; the music starts at that moment.
bool g_firstPresentDone = false;

// Eight samples when the driver reports quality levels for them with the back-buffer format; one
// otherwise, or when no device can be made to ask.
gpu::SampleDesc ProbeMultisampling() {
    // A temporary device, since the sample count must be known before the swap chain and the real
    // device are made together.
    gpu::Device* probe = nullptr;
    gpu::SampleDesc single{1, 0};
    if (gpu::Failed(gpu::CreateDevice(&probe, nullptr))) {
        return single;
    }
    std::uint32_t levels = 0;
    const gpu::Result result = probe->CheckMultisampleQualityLevels(gpu::Format::R8G8B8A8_UNorm, 8, &levels);
    probe->Release();
    if (gpu::Failed(result) || levels == 0) {
        return single;
    }
    // Quality levels are numbered from 0: with 4 levels reported, the highest is 3.
    return {8, levels - 1};
}

gpu::DepthStencilDesc DefaultDepthStencilDesc() {
    gpu::DepthStencilDesc desc;
    desc.depthEnable = true;
    desc.depthWriteMask = gpu::DepthWriteMask::All;
    desc.depthFunc = gpu::Comparison::Less;
    desc.stencilEnable = true;
    desc.stencilReadMask = 0xFF;
    desc.stencilWriteMask = 0xFF;
    desc.frontFace = {gpu::StencilOp::Keep, gpu::StencilOp::Increment, gpu::StencilOp::Keep, gpu::Comparison::Always};
    desc.backFace = {gpu::StencilOp::Keep, gpu::StencilOp::Decrement, gpu::StencilOp::Keep, gpu::Comparison::Always};
    return desc;
}

// Colour becomes source + target x (1 - source alpha), so the source must already be multiplied by
// its alpha. Half-transparent white is written as 0.5 in all four channels and turns a target
// value of 0.4 into 0.7.
gpu::BlendDesc PremultipliedBlendDesc(bool enabled) {
    gpu::BlendDesc desc;
    gpu::RenderTargetBlendDesc& target = desc.renderTarget[0];
    target.blendEnable = enabled;
    target.srcBlend = gpu::BlendFactor::One;
    target.destBlend = gpu::BlendFactor::InvSrcAlpha;
    target.blendOp = gpu::BlendOp::Add;
    target.srcBlendAlpha = gpu::BlendFactor::One;
    target.destBlendAlpha = gpu::BlendFactor::Zero;
    target.blendOpAlpha = gpu::BlendOp::Add;
    target.renderTargetWriteMask = gpu::kColorWriteAll;
    return desc;
}

} // namespace

// Depth is still tested but not written: what is drawn with this state is hidden by nearer
// surfaces, yet does not hide what is drawn later.
gpu::DepthStencilDesc NoDepthWriteDesc() {
    gpu::DepthStencilDesc desc;
    desc.depthEnable = true;
    desc.depthWriteMask = gpu::DepthWriteMask::Zero;
    desc.depthFunc = gpu::Comparison::Less;
    desc.stencilEnable = false;
    desc.stencilReadMask = 0xFF;
    desc.stencilWriteMask = 0xFF;
    return desc;
}

bool FirstPresentDone() { return g_firstPresentDone; }

// The next successful present then counts as the first again and calls PlayFrom on its owner.
void ResetFirstPresentLatch() { g_firstPresentDone = false; }

bool GraphicsDevice::Initialise(int width, int height, platform::WindowHandle window, float screenDepth,
                                float screenNear, Application* owner) {
    const DemoSettings& settings = Settings();
    m_vsync = settings.vsync;
    // Refused before the unsigned casts and the aspect ratio's division below.
    if (width <= 0 || height <= 0) {
        return false;
    }
    const gpu::SampleDesc samples = ProbeMultisampling();

    gpu::SwapChainDesc swapChain;
    swapChain.width = static_cast<std::uint32_t>(width);
    swapChain.height = static_cast<std::uint32_t>(height);
    swapChain.refreshRate = m_vsync ? gpu::Rational{settings.refreshNumerator, settings.refreshDenominator}
                                    : gpu::Rational{0, 1};
    swapChain.format = gpu::Format::R8G8B8A8_UNorm;
    swapChain.sampleDesc = samples;
    swapChain.bufferUsage = gpu::kUsageRenderTargetOutput;
    swapChain.bufferCount = 1;
    swapChain.outputWindow = window;
    swapChain.windowed = !settings.fullscreen;
    swapChain.swapEffect = gpu::SwapEffect::Discard;
    if (gpu::Failed(gpu::CreateDeviceAndSwapChain(swapChain, &m_swapChain, &m_device, &m_context))) {
        return false;
    }

    gpu::Texture* backBuffer = nullptr;
    if (gpu::Failed(m_swapChain->GetBuffer(0, &backBuffer))) {
        return false;
    }
    const gpu::Result targetResult = m_device->CreateRenderTargetView(backBuffer, nullptr, &m_renderTargetView);
    // The view holds its own reference, so this one is dropped before the result is tested and
    // both outcomes release it.
    backBuffer->Release();
    if (gpu::Failed(targetResult)) {
        return false;
    }

    gpu::TextureDesc depthBuffer;
    depthBuffer.dimension = gpu::TextureDimension::Texture2D;
    depthBuffer.width = swapChain.width;
    depthBuffer.height = swapChain.height;
    depthBuffer.mipLevels = 1;
    depthBuffer.arraySize = 1;
    depthBuffer.format = gpu::Format::D24_UNorm_S8_UInt;
    // The depth buffer must match the colour target in size and sample count, or the two cannot be
    // bound together.
    depthBuffer.sampleDesc = samples;
    depthBuffer.usage = gpu::Usage::Default;
    depthBuffer.bindFlags = gpu::kBindDepthStencil;
    if (gpu::Failed(m_device->CreateTexture(depthBuffer, nullptr, &m_depthStencilBuffer))) {
        return false;
    }

    if (gpu::Failed(m_device->CreateDepthStencilState(DefaultDepthStencilDesc(), &m_depthStencilState))) {
        return false;
    }
    m_context->OMSetDepthStencilState(m_depthStencilState, 1);

    gpu::DepthStencilViewDesc depthView;
    depthView.format = gpu::Format::D24_UNorm_S8_UInt;
    // ProbeMultisampling gives either 8 samples or 1, so testing for 8 is enough; a multisampled
    // texture needs the multisample view type.
    depthView.viewDimension = samples.count == 8 ? gpu::ViewDimension::Texture2DMS : gpu::ViewDimension::Texture2D;
    depthView.mipSlice = 0;
    if (gpu::Failed(m_device->CreateDepthStencilView(m_depthStencilBuffer, &depthView, &m_depthStencilView))) {
        return false;
    }
    m_context->OMSetRenderTargets(1, &m_renderTargetView, m_depthStencilView);

    gpu::RasterizerDesc rasterizer;
    rasterizer.fillMode = gpu::FillMode::Solid;
    rasterizer.cullMode = gpu::CullMode::Back;
    rasterizer.frontCounterClockwise = false;
    rasterizer.depthClipEnable = true;
    rasterizer.scissorEnable = false;
    rasterizer.multisampleEnable = true;
    rasterizer.antialiasedLineEnable = true;
    if (gpu::Failed(m_device->CreateRasterizerState(rasterizer, &m_rasterizerState))) {
        return false;
    }
    m_context->RSSetState(m_rasterizerState);

    m_viewport = {0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f, 1.0f};
    m_context->RSSetViewports(1, &m_viewport);

    // Converted before dividing: 1920 / 1080 gives about 1.778, where integer division would give
    // 1.
    m_aspectRatio = static_cast<float>(width) / static_cast<float>(height);
    m_projectionMatrix = PerspectiveFovLH(kPi / 4.0f, m_aspectRatio, screenNear, screenDepth);
    m_worldMatrix = Identity();
    m_orthoMatrix = OrthographicLH(static_cast<float>(width), static_cast<float>(height), screenNear, screenDepth);

    // The two states differ only in blendEnable; with it off, the source simply replaces the
    // target.
    if (gpu::Failed(m_device->CreateBlendState(PremultipliedBlendDesc(true), &m_alphaEnabledBlendState)) ||
        gpu::Failed(m_device->CreateBlendState(PremultipliedBlendDesc(false), &m_alphaDisabledBlendState))) {
        return false;
    }
    m_owner = owner;
    return true;
}

void GraphicsDevice::BeginScene() {
    if (m_context == nullptr) {
        return;
    }
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    m_context->ClearRenderTargetView(m_renderTargetView, black);
    // 1.0 is the far end of the depth range, so the first surface drawn at a pixel passes the Less
    // test.
    m_context->ClearDepthStencilView(m_depthStencilView, gpu::kClearDepth, 1.0f, 0);
}

void GraphicsDevice::EndScene() {
    if (m_swapChain == nullptr) {
        return;
    }
    // An interval of 1 waits for the vertical blank; 0 presents at once.
    const gpu::Result result = m_swapChain->Present(m_vsync ? 1 : 0, 0);
    // A failed present leaves the latch open, so a later frame can still start playback. The latch
    // closes even when there is no owner to call.
    if (!g_firstPresentDone && gpu::Succeeded(result)) {
        g_firstPresentDone = true;
        if (m_owner != nullptr) {
            m_owner->m_avSync.PlayFrom(0.0);
        }
    }
}

void GraphicsDevice::Release() {
    // A swap chain must not be released while it is full-screen, so it goes back to windowed
    // first.
    if (m_swapChain != nullptr) {
        m_swapChain->SetFullscreenState(false);
    }
    gpu::SafeRelease(m_alphaEnabledBlendState);
    gpu::SafeRelease(m_alphaDisabledBlendState);
    gpu::SafeRelease(m_noDepthWriteState);
    gpu::SafeRelease(m_rasterizerState);
    gpu::SafeRelease(m_depthStencilView);
    gpu::SafeRelease(m_depthStencilState);
    gpu::SafeRelease(m_depthStencilBuffer);
    gpu::SafeRelease(m_renderTargetView);
    // The views and states above go before the context and device they were used with; the swap
    // chain goes last.
    gpu::SafeRelease(m_context);
    gpu::SafeRelease(m_device);
    gpu::SafeRelease(m_swapChain);
}
