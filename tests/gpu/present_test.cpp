// Frames as the demo makes them on a headless swap chain, with and without multisampling: once
// warm, a frame (binding every kind of state, writing constant buffers by maps, drawing and
// presenting) makes no heap allocation, and every present reads back as the picture it showed,
// however many came before it.
#include "gpu/device.h"
#include "gpu/shader_compiler.h"
#include "support/allocation_counter.h"
#include "support/headless_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The test's pixel positions are derived from this size. The target is square, so the triangle's
// long edge runs exactly through the pixel centres where x + y = kSize - 1.
constexpr std::uint32_t kSize = 32;

// Positions move by the vertex stage's b0; the colour is the pixel stage's b0 times a white texel.
const char* const kVertexShader = R"(
cbuffer Offset : register(b0) { float4 offset; };
float4 main(float3 position : POSITION) : SV_POSITION { return float4(position, 1.0) + offset; }
)";
// The sample position is constant and the texel is white, so the product equals `colour`. A
// texture or sampler that is not bound properly would show as a wrong colour.
const char* const kPixelShader = R"(
cbuffer Colour : register(b0) { float4 colour; };
Texture2D white : register(t0);
SamplerState nearest : register(s0);
float4 main(float4 position : SV_POSITION) : SV_Target { return colour * white.Sample(nearest, float2(0.5, 0.5)); }
)";

// The triangle above the diagonal from the bottom-left corner to the top-right one (the top-left
// half), drawn twice: once from the vertex buffer alone and once through the index buffer.
const float kTriangle[] = {-1, -1, 0.5f, -1, 1, 0.5f, 1, 1, 0.5f};
// Sixteen-bit indices, to match the R16_UInt format given when Frame binds the buffer.
const std::uint16_t kIndices[] = {0, 1, 2};

using Rgba = std::array<std::uint8_t, 4>;

// Frame `n`'s background and triangle colours, exact in eight bits.
Rgba Background(int n) { return {static_cast<std::uint8_t>(40 * n), 0, static_cast<std::uint8_t>(255 - 40 * n), 255}; }
// The read-back test stops at frame 5, where 50 * 5 = 250 and 40 * 5 = 200 still fit in a byte.
// The warm-frame test goes on to 7, where 350 wraps to 94, but it compares no pixels. Red is 255
// here and at most 200 in the background up to frame 5, so the two colours differ in every frame
// compared.
Rgba Foreground(int n) { return {255, static_cast<std::uint8_t>(50 * n), 0, 255}; }

// Dividing by 255 is the inverse of the conversion an 8-bit normalised target applies, so a byte
// written this way reads back as the same byte.
std::array<float, 4> ToFloats(Rgba colour) {
    return {colour[0] / 255.0f, colour[1] / 255.0f, colour[2] / 255.0f, colour[3] / 255.0f};
}

// Rows are tightly packed with four bytes a pixel, row 0 at the top: (2, 31) in an image 32 wide
// starts at (31 * 32 + 2) * 4 = 3976. There is no bounds check, so callers verify the image's size
// first.
Rgba PixelAt(const gpu::Image& image, std::uint32_t x, std::uint32_t y) {
    const std::size_t at = (static_cast<std::size_t>(y) * image.width + x) * 4;
    return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2], image.pixels[at + 3]};
}

// The parameter is the swap chain's sample count.
class Presenting : public ::testing::TestWithParam<std::uint32_t> {
protected:
    // Builds all that Frame binds. An ASSERT or a skip leaves this method at once and the test
    // body does not run, but TearDown still does, so the members not yet reached must be null.
    void SetUp() override {
        gpu::SwapChainDesc desc;
        desc.width = kSize;
        desc.height = kSize;
        desc.sampleDesc = {GetParam(), 0};
        // A short-lived device of its own answers whether the sample count is available, because
        // the real device is created together with a swap chain that already needs that count.
        if (GetParam() > 1) {
            gpu::Device* probe = nullptr;
            ASSERT_EQ(gpu::CreateDevice(&probe, nullptr), gpu::kOk);
            std::uint32_t levels = 0;
            probe->CheckMultisampleQualityLevels(desc.format, GetParam(), &levels);
            probe->Release();
#ifdef __EMSCRIPTEN__
            // OpenGL ES 3.0, and so WebGL 2, offers at least 4 samples for every colour format
            // that is not an integer one.
            ASSERT_TRUE(levels > 0 || GetParam() > 4) << "WebGL 2 promises 4-sample RGBA8 targets";
#endif
            // `levels` starts at 0 and stays so when the count is not offered, which turns the
            // test into a skip rather than a failure.
            if (levels == 0) {
                GTEST_SKIP() << "no " << GetParam() << "-sample render targets here";
            }
        }
        gpu_test::CreateHeadlessTargets(desc, {&m_swapChain, &m_device, &m_context, &m_target, &m_depthBuffer, &m_depth});
        // A failed ASSERT inside the helper returns from the helper only. Without this check the
        // setup would carry on with a null device.
        if (HasFatalFailure()) {
            return;
        }

        gpu::Blob* vs = Compile(kVertexShader, "vs_5_0");
        gpu::Blob* ps = Compile(kPixelShader, "ps_5_0");
        // Compile reports errors with EXPECT, which does not stop the setup, so the null blobs
        // have to be caught here before they are dereferenced.
        ASSERT_TRUE(vs != nullptr && ps != nullptr);
        ASSERT_EQ(m_device->CreateVertexShader(vs->GetBufferPointer(), vs->GetBufferSize(), &m_vertexShader), gpu::kOk);
        ASSERT_EQ(m_device->CreatePixelShader(ps->GetBufferPointer(), ps->GetBufferSize(), &m_pixelShader), gpu::kOk);
        const gpu::InputElementDesc element{"POSITION", 0, gpu::Format::R32G32B32_Float, 0, 0,
                                            gpu::InputClassification::PerVertex, 0};
        ASSERT_EQ(m_device->CreateInputLayout(&element, 1, vs->GetBufferPointer(), vs->GetBufferSize(), &m_layout),
                  gpu::kOk);
        // Released only now because the input layout is checked against the vertex shader's
        // bytecode.
        vs->Release();
        ps->Release();

        m_vertices = MakeBuffer(sizeof kTriangle, gpu::kBindVertexBuffer, kTriangle);
        m_indices = MakeBuffer(sizeof kIndices, gpu::kBindIndexBuffer, kIndices);
        // No data means a dynamic buffer, which Frame fills through Write. Sixteen bytes hold the
        // one float4 that each cbuffer declares.
        m_offset = MakeBuffer(16, gpu::kBindConstantBuffer, nullptr);
        m_colour = MakeBuffer(16, gpu::kBindConstantBuffer, nullptr);

        gpu::TextureDesc white;
        white.width = 1;
        white.height = 1;
        white.format = gpu::Format::R8G8B8A8_UNorm;
        white.bindFlags = gpu::kBindShaderResource;
        const std::uint32_t texel = 0xFFFFFFFFu;
        const gpu::SubresourceData texelData{&texel, 4, 4};
        ASSERT_EQ(m_device->CreateTexture(white, &texelData, &m_white), gpu::kOk);
        ASSERT_EQ(m_device->CreateShaderResourceView(m_white, nullptr, &m_whiteView), gpu::kOk);
        ASSERT_EQ(m_device->CreateSamplerState(gpu::SamplerDesc{}, &m_sampler), gpu::kOk);

        gpu::DepthStencilDesc depthState;
        depthState.depthEnable = true;
        depthState.depthWriteMask = gpu::DepthWriteMask::All;
        // With Less, the triangle at depth 0.5 passes against a depth cleared to 1 but not against
        // itself, which is why Frame clears depth between its two draws.
        depthState.depthFunc = gpu::Comparison::Less;
        depthState.frontFace = {gpu::StencilOp::Keep, gpu::StencilOp::Keep, gpu::StencilOp::Keep,
                                gpu::Comparison::Always};
        depthState.backFace = depthState.frontFace;
        ASSERT_EQ(m_device->CreateDepthStencilState(depthState, &m_depthState), gpu::kOk);
        gpu::BlendDesc blend;
        blend.renderTarget[0].renderTargetWriteMask = gpu::kColorWriteAll;
        ASSERT_EQ(m_device->CreateBlendState(blend, &m_blend), gpu::kOk);
        gpu::RasterizerDesc rasterizer;
        // Without culling, the winding of the triangle's corners has no influence on whether it
        // appears.
        rasterizer.cullMode = gpu::CullMode::None;
        rasterizer.multisampleEnable = true;
        ASSERT_EQ(m_device->CreateRasterizerState(rasterizer, &m_rasterizer), gpu::kOk);
    }

    void TearDown() override {
        // Unbinds everything before the releases below. The context is null when SetUp skipped or
        // failed early.
        if (m_context != nullptr) {
            m_context->ClearState();
        }
        // Runs roughly backwards through creation: views before their textures, and the context,
        // device and swap chain after all that was made from them.
        for (gpu::Object* object : std::initializer_list<gpu::Object*>{
                 m_rasterizer, m_blend, m_depthState, m_sampler, m_whiteView, m_white, m_colour, m_offset, m_indices,
                 m_vertices, m_layout, m_pixelShader, m_vertexShader, m_depth, m_depthBuffer, m_target, m_context,
                 m_device, m_swapChain}) {
            if (object != nullptr) {
                object->Release();
            }
        }
    }

    gpu::Blob* Compile(const char* source, const char* profile) {
        gpu::Blob* code = nullptr;
        gpu::Blob* errors = nullptr;
        const gpu::Result result = gpu::CompileShader(source, "present-test", "main", profile, &code, &errors);
        std::string text;
        // The text is copied by length before its blob is released, as it is needed for the
        // message further down. The returned code blob belongs to the caller and is null if
        // compilation produced none.
        if (errors != nullptr) {
            text.assign(static_cast<const char*>(errors->GetBufferPointer()), errors->GetBufferSize());
            errors->Release();
        }
        EXPECT_EQ(result, gpu::kOk) << text;
        return code;
    }

    gpu::Buffer* MakeBuffer(std::uint32_t bytes, std::uint32_t bind, const void* data) {
        gpu::BufferDesc desc;
        desc.byteWidth = bytes;
        desc.bindFlags = bind;
        // The data pointer chooses the kind of buffer: with data, the description's default usage
        // and contents fixed at creation; without, a dynamic buffer that Map can write.
        if (data == nullptr) {
            desc.usage = gpu::Usage::Dynamic;
            desc.cpuAccessFlags = gpu::kCpuAccessWrite;
        }
        const gpu::SubresourceData initial{data, 0, 0};
        gpu::Buffer* buffer = nullptr;
        EXPECT_EQ(m_device->CreateBuffer(desc, data != nullptr ? &initial : nullptr, &buffer), gpu::kOk);
        return buffer;
    }

    // WriteDiscard gives up the old contents, so the whole buffer has to be written: four floats
    // are exactly the 16 bytes the constant buffers have.
    void Write(gpu::Buffer* buffer, const std::array<float, 4>& values) {
        gpu::MappedSubresource mapped;
        ASSERT_EQ(m_context->Map(buffer, 0, gpu::MapType::WriteDiscard, 0, &mapped), gpu::kOk);
        std::memcpy(mapped.data, values.data(), sizeof values);
        m_context->Unmap(buffer, 0);
    }

    // Frame `n` as the demo's frames go: every state bound again, the constant buffers written,
    // the triangle drawn both ways over the cleared background, then presented.
    void Frame(int n) {
        const gpu::Viewport viewport{0.0f, 0.0f, float(kSize), float(kSize), 0.0f, 1.0f};
        const std::uint32_t stride = 12;
        const std::uint32_t offset = 0;
        m_context->OMSetRenderTargets(1, &m_target, m_depth);
        m_context->RSSetViewports(1, &viewport);
        m_context->RSSetState(m_rasterizer);
        m_context->OMSetDepthStencilState(m_depthState, 1);
        m_context->OMSetBlendState(m_blend, nullptr, 0xFFFFFFFFu);
        // The temporary array lives until the end of the full expression, so its pointer is valid
        // for the length of the call.
        m_context->ClearRenderTargetView(m_target, ToFloats(Background(n)).data());
        m_context->ClearDepthStencilView(m_depth, gpu::kClearDepth, 1.0f, 0);
        Write(m_offset, {0.0f, 0.0f, 0.0f, 0.0f});
        Write(m_colour, ToFloats(Foreground(n)));
        m_context->IASetInputLayout(m_layout);
        m_context->IASetVertexBuffers(0, 1, &m_vertices, &stride, &offset);
        m_context->IASetIndexBuffer(m_indices, gpu::Format::R16_UInt, 0);
        m_context->IASetPrimitiveTopology(gpu::PrimitiveTopology::TriangleList);
        m_context->VSSetShader(m_vertexShader);
        m_context->VSSetConstantBuffers(0, 1, &m_offset);
        // The vertex shader reads neither this view nor the sampler; they are bound so that the
        // vertex stage's slots are part of the measured frame too.
        m_context->VSSetShaderResources(0, 1, &m_whiteView);
        m_context->VSSetSamplers(0, 1, &m_sampler);
        m_context->PSSetShader(m_pixelShader);
        m_context->PSSetConstantBuffers(0, 1, &m_colour);
        m_context->PSSetShaderResources(0, 1, &m_whiteView);
        m_context->PSSetSamplers(0, 1, &m_sampler);
        m_context->Draw(3, 0);
        // The first draw left 0.5 in the depth buffer, and the indexed draw at the same depth
        // would fail the Less test. Clearing to 1 again lets its pixels through.
        m_context->ClearDepthStencilView(m_depth, gpu::kClearDepth, 1.0f, 0);
        m_context->DrawIndexed(3, 0, 0);
        EXPECT_EQ(m_swapChain->Present(0, 0), gpu::kOk);
    }

    // Each pointer holds a reference that TearDown releases; one added here must be added to the
    // list there as well.
    gpu::SwapChain* m_swapChain = nullptr;
    gpu::Device* m_device = nullptr;
    gpu::DeviceContext* m_context = nullptr;
    gpu::RenderTargetView* m_target = nullptr;
    gpu::Texture* m_depthBuffer = nullptr;
    gpu::DepthStencilView* m_depth = nullptr;
    gpu::VertexShader* m_vertexShader = nullptr;
    gpu::PixelShader* m_pixelShader = nullptr;
    gpu::InputLayout* m_layout = nullptr;
    gpu::Buffer* m_vertices = nullptr;
    gpu::Buffer* m_indices = nullptr;
    gpu::Buffer* m_offset = nullptr;
    gpu::Buffer* m_colour = nullptr;
    gpu::Texture* m_white = nullptr;
    gpu::ShaderResourceView* m_whiteView = nullptr;
    gpu::SamplerState* m_sampler = nullptr;
    gpu::DepthStencilState* m_depthState = nullptr;
    gpu::BlendState* m_blend = nullptr;
    gpu::RasterizerState* m_rasterizer = nullptr;
};

TEST_P(Presenting, WarmFramesAllocateNothing) {
    // The first frames may allocate, for instance to fill caches; only what comes after them is
    // counted.
    constexpr int kWarmUp = 3;
    for (int n = 0; n < kWarmUp; ++n) {
        Frame(n);
    }
    // The difference covers frames 3 to 7. Code put between the two readings must not allocate
    // itself: the colour helpers return fixed-size arrays for that reason among others.
    const long before = AllocationCount();
    for (int n = kWarmUp; n < kWarmUp + 5; ++n) {
        Frame(n);
    }
    EXPECT_EQ(AllocationCount() - before, 0);
}

TEST_P(Presenting, EachPresentReadsBackAsTheFrameItShowed) {
    const std::uint32_t last = kSize - 1;
    for (int n = 0; n < 6; ++n) {
        Frame(n);
        gpu::Image image;
        ASSERT_EQ(m_swapChain->ReadBackPresented(&image), gpu::kOk) << "frame " << n;
        ASSERT_EQ(image.width, kSize);
        ASSERT_EQ(image.height, kSize);
        ASSERT_EQ(image.pixels.size(), std::size_t{kSize} * kSize * 4);
        struct Place {
            std::uint32_t x, y;
            bool inside;
        };
        // With `last` = 31, the triangle covers x + y < 31. The points (0, 0), (29, 0) and (0, 29)
        // lie inside; (31, 31), (2, 31) and (31, 2) lie outside. The near ones keep two pixels
        // away from the edge, so multisampling cannot blend them.
        for (const Place& place : {Place{0, 0, true}, Place{last - 2, 0, true}, Place{0, last - 2, true},
                                   Place{last, last, false}, Place{2, last, false}, Place{last, 2, false}}) {
            EXPECT_EQ(PixelAt(image, place.x, place.y), place.inside ? Foreground(n) : Background(n))
                << "frame " << n << " at (" << place.x << ", " << place.y << ")";
        }
        // The pixels whose centres the triangle's long edge crosses: a blend of both colours only
        // when several samples were resolved into one.
        int blended = 0;
        for (std::uint32_t i = 0; i < kSize; ++i) {
            const Rgba pixel = PixelAt(image, i, last - i);
            // With one sample a pixel is either covered or not, so it takes exactly one of the two
            // colours whichever way a centre on the edge is decided. With more samples, some fall
            // on each side and the resolve averages them.
            blended += pixel != Foreground(n) && pixel != Background(n) ? 1 : 0;
        }
        if (GetParam() > 1) {
            EXPECT_GT(blended, 0) << "frame " << n;
        } else {
            EXPECT_EQ(blended, 0) << "frame " << n;
        }
        // Reading again gives the same picture.
        gpu::Image again;
        ASSERT_EQ(m_swapChain->ReadBackPresented(&again), gpu::kOk);
        EXPECT_EQ(again.pixels, image.pixels) << "frame " << n;
    }
}

INSTANTIATE_TEST_SUITE_P(SampleCounts, Presenting, ::testing::Values(1u, 4u, 8u),
                         [](const ::testing::TestParamInfo<std::uint32_t>& sampleCount) {
                             // Gives names such as 4Samples. Test names must be unique and made of
                             // letters and digits, which a number followed by a word satisfies.
                             return std::to_string(sampleCount.param) + "Samples";
                         });

} // namespace
