#include "render_fixture.h"

#include <cstring>

namespace render_test {
namespace {

const char* const kVertexShader = R"(
float4 main(float3 position : POSITION) : SV_POSITION { return float4(position, 1.0); }
)";
const char* const kPixelShader = R"(
cbuffer Colour : register(b0) { float4 colour; };
float4 main(float4 position : SV_POSITION) : SV_Target { return colour; }
)";

gpu::Blob* CompileOrFail(const char* text, const char* profile) {
    gpu::Blob* code = nullptr;
    EXPECT_EQ(gpu::CompileShader(text, "render-test", "main", profile, &code, nullptr), gpu::kOk);
    return code;
}

} // namespace

void RenderTest::SetUp() {
    m_savedSettings = Settings();
    Settings().fullscreen = false;
    Settings().vsync = false;
    ASSERT_TRUE(m_graphics.Initialise(kWidth, kHeight, nullptr, 1000.0f, 0.3f, &m_application));
    gpu::Device* device = m_graphics.m_device;
    gpu::Blob* vs = CompileOrFail(kVertexShader, "vs_5_0");
    gpu::Blob* ps = CompileOrFail(kPixelShader, "ps_5_0");
    ASSERT_TRUE(vs != nullptr && ps != nullptr);
    ASSERT_EQ(device->CreateVertexShader(vs->GetBufferPointer(), vs->GetBufferSize(), &m_vertexShader), gpu::kOk);
    ASSERT_EQ(device->CreatePixelShader(ps->GetBufferPointer(), ps->GetBufferSize(), &m_pixelShader), gpu::kOk);
    const gpu::InputElementDesc element{"POSITION", 0, gpu::Format::R32G32B32_Float, 0, 0,
                                        gpu::InputClassification::PerVertex, 0};
    ASSERT_EQ(device->CreateInputLayout(&element, 1, vs->GetBufferPointer(), vs->GetBufferSize(), &m_layout), gpu::kOk);
    vs->Release();
    ps->Release();
    const float quad[] = {-1, -1, 0.5f, -1, 1, 0.5f, 1, -1, 0.5f, 1, 1, 0.5f};
    gpu::BufferDesc vertices;
    vertices.byteWidth = sizeof quad;
    vertices.bindFlags = gpu::kBindVertexBuffer;
    const gpu::SubresourceData data{quad, 0, 0};
    ASSERT_EQ(device->CreateBuffer(vertices, &data, &m_quad), gpu::kOk);
    gpu::BufferDesc colour;
    colour.byteWidth = 16;
    colour.usage = gpu::Usage::Dynamic;
    colour.bindFlags = gpu::kBindConstantBuffer;
    colour.cpuAccessFlags = gpu::kCpuAccessWrite;
    ASSERT_EQ(device->CreateBuffer(colour, nullptr, &m_colour), gpu::kOk);
}

void RenderTest::TearDown() {
    gpu::SafeRelease(m_vertexShader);
    gpu::SafeRelease(m_pixelShader);
    gpu::SafeRelease(m_layout);
    gpu::SafeRelease(m_quad);
    gpu::SafeRelease(m_colour);
    m_graphics.Release();
    Settings() = m_savedSettings;
}

void RenderTest::DrawColour(std::array<float, 4> rgba) {
    gpu::DeviceContext* context = m_graphics.m_context;
    gpu::MappedSubresource mapped;
    ASSERT_EQ(context->Map(m_colour, 0, gpu::MapType::WriteDiscard, 0, &mapped), gpu::kOk);
    std::memcpy(mapped.data, rgba.data(), 16);
    context->Unmap(m_colour, 0);
    const std::uint32_t stride = 12;
    const std::uint32_t offset = 0;
    context->IASetVertexBuffers(0, 1, &m_quad, &stride, &offset);
    context->IASetInputLayout(m_layout);
    context->IASetPrimitiveTopology(gpu::PrimitiveTopology::TriangleStrip);
    context->VSSetShader(m_vertexShader);
    context->PSSetShader(m_pixelShader);
    context->PSSetConstantBuffers(0, 1, &m_colour);
    context->Draw(4, 0);
}

gpu::Image RenderTest::PresentAndRead() {
    m_graphics.EndScene();
    gpu::Image image;
    EXPECT_EQ(m_graphics.m_swapChain->ReadBackPresented(&image), gpu::kOk);
    return image;
}

Rgba RenderTest::Pixel(const gpu::Image& image, int x, int y) {
    const std::size_t at = (static_cast<std::size_t>(y) * image.width + static_cast<std::size_t>(x)) * 4;
    return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2], image.pixels[at + 3]};
}

} // namespace render_test
