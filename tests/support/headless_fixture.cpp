/*
 * Builds the device, swap chain and targets that a headless test draws into, and a minimal
 * pipeline that fills shapes with one colour. A HeadlessTest gets its targets in SetUp, binds
 * shaders and draws through the helpers, then reads the result back with Present and Pixel.
 * Objects made by its helpers are collected in m_owned and live until TearDown, so tests don't
 * release them. UsePositionPipeline has to come before DrawTriangles, which binds only vertices.
 * ColourQuad uses the same two shaders but owns its objects itself.
 */
#include "support/headless_fixture.h"

#include <cstring>

namespace gpu_test {

// Positions arrive in clip space and get w = 1, so no matrix is needed. The float3 input matches
// the R32G32B32_Float element and the 12-byte stride used below.
const char* const kPositionVertexShader = R"(
struct VSInput { float3 position : POSITION; };
struct VSOutput { float4 position : SV_POSITION; };
VSOutput main(VSInput input) {
    VSOutput output;
    output.position = float4(input.position, 1.0);
    return output;
}
)";

// Register b0 is slot 0 of PSSetConstantBuffers, and the float4 fills the 16-byte buffer exactly.
const char* const kColourPixelShader = R"(
cbuffer Colour : register(b0) { float4 colour; };
float4 main(float4 position : SV_POSITION) : SV_Target { return colour; }
)";

// A failed ASSERT returns from this function only, so a caller has to check HasFatalFailure before
// using the targets.
void CreateHeadlessTargets(const gpu::SwapChainDesc& desc, const HeadlessTargets& made) {
    ASSERT_EQ(gpu::CreateDeviceAndSwapChain(desc, made.swapChain, made.device, made.context), gpu::kOk);
    gpu::Device* device = *made.device;
    gpu::Texture* backBuffer = nullptr;
    ASSERT_EQ((*made.swapChain)->GetBuffer(0, &backBuffer), gpu::kOk);
    ASSERT_EQ(device->CreateRenderTargetView(backBuffer, nullptr, made.target), gpu::kOk);
    backBuffer->Release();
    gpu::TextureDesc depth;
    depth.width = desc.width;
    depth.height = desc.height;
    depth.format = gpu::Format::D24_UNorm_S8_UInt;
    // A colour and a depth target bound together need equal sample counts, and the view's
    // dimension has to follow: a count of 4 selects Texture2DMS, a count of 1 Texture2D.
    depth.sampleDesc = desc.sampleDesc;
    depth.bindFlags = gpu::kBindDepthStencil;
    ASSERT_EQ(device->CreateTexture(depth, nullptr, made.depthBuffer), gpu::kOk);
    gpu::DepthStencilViewDesc depthView;
    depthView.format = depth.format;
    depthView.viewDimension =
        desc.sampleDesc.count > 1 ? gpu::ViewDimension::Texture2DMS : gpu::ViewDimension::Texture2D;
    ASSERT_EQ(device->CreateDepthStencilView(*made.depthBuffer, &depthView, made.depth), gpu::kOk);
}

void HeadlessTest::SetUp() {
    gpu::SwapChainDesc desc;
    desc.width = kWidth;
    desc.height = kHeight;
    // The members' addresses are passed, so whatever was made before a failure is already in place
    // for TearDown, which GoogleTest runs even when SetUp fails.
    CreateHeadlessTargets(desc, {&m_swapChain, &m_device, &m_context, &m_target, &m_depthBuffer, &m_depth});
    if (HasFatalFailure()) {
        return;
    }
    m_context->OMSetRenderTargets(1, &m_target, m_depth);
    gpu::Viewport viewport{0.0f, 0.0f, float(kWidth), float(kHeight), 0.0f, 1.0f};
    m_context->RSSetViewports(1, &viewport);
}

void HeadlessTest::TearDown() {
    // The context is null if SetUp failed early. Clearing its state first unbinds the objects that
    // are released next.
    if (m_context != nullptr) {
        m_context->ClearState();
    }
    for (gpu::Object* object : m_owned) {
        object->Release();
    }
    gpu::SafeRelease(m_depth);
    gpu::SafeRelease(m_depthBuffer);
    gpu::SafeRelease(m_target);
    gpu::SafeRelease(m_context);
    gpu::SafeRelease(m_device);
    gpu::SafeRelease(m_swapChain);
}

void HeadlessTest::Clear(std::array<float, 4> rgba) {
    m_context->ClearRenderTargetView(m_target, rgba.data());
    m_context->ClearDepthStencilView(m_depth, gpu::kClearDepth | gpu::kClearStencil, 1.0f, 0);
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value; after a failure
// the test goes on with whatever the image holds.
gpu::Image HeadlessTest::Present() {
    gpu::Image image;
    EXPECT_EQ(m_swapChain->Present(0, 0), gpu::kOk);
    EXPECT_EQ(m_swapChain->ReadBackPresented(&image), gpu::kOk);
    return image;
}

gpu::Blob* HeadlessTest::Compile(const std::string& source, const char* entry, const char* profile) {
    gpu::Blob* code = nullptr;
    gpu::Blob* errors = nullptr;
    const gpu::Result result = gpu::CompileShader(source, "test", entry, profile, &code, &errors);
    std::string text;
    if (errors != nullptr) {
        // Copied by length, then released before the check, so the text is still there for the
        // failure message.
        text.assign(static_cast<const char*>(errors->GetBufferPointer()), errors->GetBufferSize());
        errors->Release();
    }
    EXPECT_EQ(result, gpu::kOk) << text;
    // Null after a failed compile, so callers test the result before making a shader from it.
    if (code != nullptr) {
        m_owned.push_back(code);
    }
    return code;
}

// The bytecode is dereferenced unchecked and must not be null. The returned shader belongs to
// m_owned.
gpu::VertexShader* HeadlessTest::MakeVertexShader(gpu::Blob* code) {
    gpu::VertexShader* shader = nullptr;
    EXPECT_EQ(m_device->CreateVertexShader(code->GetBufferPointer(), code->GetBufferSize(), &shader), gpu::kOk);
    if (shader != nullptr) {
        m_owned.push_back(shader);
    }
    return shader;
}

gpu::PixelShader* HeadlessTest::MakePixelShader(gpu::Blob* code) {
    gpu::PixelShader* shader = nullptr;
    EXPECT_EQ(m_device->CreatePixelShader(code->GetBufferPointer(), code->GetBufferSize(), &shader), gpu::kOk);
    if (shader != nullptr) {
        m_owned.push_back(shader);
    }
    return shader;
}

gpu::Buffer* HeadlessTest::MakeVertexBuffer(const void* data, std::uint32_t bytes) {
    gpu::BufferDesc desc;
    desc.byteWidth = bytes;
    desc.bindFlags = gpu::kBindVertexBuffer;
    // The two zeros are pitches, which a buffer has no use for; data must point to at least
    // `bytes` bytes.
    gpu::SubresourceData initial{data, 0, 0};
    gpu::Buffer* buffer = nullptr;
    EXPECT_EQ(m_device->CreateBuffer(desc, &initial, &buffer), gpu::kOk);
    if (buffer != nullptr) {
        m_owned.push_back(buffer);
    }
    return buffer;
}

// Dynamic usage with CPU write access is what lets Write map the buffer. It starts without data,
// so it has to be written before a draw reads it.
gpu::Buffer* HeadlessTest::MakeConstantBuffer(std::uint32_t bytes) {
    gpu::BufferDesc desc;
    desc.byteWidth = bytes;
    desc.usage = gpu::Usage::Dynamic;
    desc.bindFlags = gpu::kBindConstantBuffer;
    desc.cpuAccessFlags = gpu::kCpuAccessWrite;
    gpu::Buffer* buffer = nullptr;
    EXPECT_EQ(m_device->CreateBuffer(desc, nullptr, &buffer), gpu::kOk);
    if (buffer != nullptr) {
        m_owned.push_back(buffer);
    }
    return buffer;
}

void HeadlessTest::Write(gpu::Buffer* buffer, const void* data, std::uint32_t bytes) {
    gpu::MappedSubresource mapped;
    // On failure the ASSERT leaves before the copy, as there is no mapped memory then. The length
    // is not compared with the buffer's size, so it must fit.
    ASSERT_EQ(m_context->Map(buffer, 0, gpu::MapType::WriteDiscard, 0, &mapped), gpu::kOk);
    std::memcpy(mapped.data, data, bytes);
    m_context->Unmap(buffer, 0);
}

void HeadlessTest::UsePositionPipeline(std::array<float, 4> rgba) {
    gpu::Blob* vs = Compile(kPositionVertexShader, "main", "vs_5_0");
    gpu::Blob* ps = Compile(kColourPixelShader, "main", "ps_5_0");
    ASSERT_NE(vs, nullptr);
    ASSERT_NE(ps, nullptr);
    gpu::VertexShader* vertexShader = MakeVertexShader(vs);
    gpu::PixelShader* pixelShader = MakePixelShader(ps);
    const gpu::InputElementDesc element{"POSITION", 0, gpu::Format::R32G32B32_Float, 0, 0,
                                        gpu::InputClassification::PerVertex, 0};
    gpu::InputLayout* layout = nullptr;
    // The vertex shader's bytecode goes in too, because the layout is matched against the shader's
    // inputs.
    ASSERT_EQ(m_device->CreateInputLayout(&element, 1, vs->GetBufferPointer(), vs->GetBufferSize(), &layout), gpu::kOk);
    m_owned.push_back(layout);
    gpu::Buffer* colour = MakeConstantBuffer(16);
    Write(colour, rgba.data(), 16);
    m_context->IASetInputLayout(layout);
    m_context->VSSetShader(vertexShader);
    m_context->PSSetShader(pixelShader);
    m_context->PSSetConstantBuffers(0, 1, &colour);
    m_context->IASetPrimitiveTopology(gpu::PrimitiveTopology::TriangleList);
}

void HeadlessTest::DrawTriangles(const std::vector<float>& positions) {
    // Two triangles are 18 floats: 72 bytes here and 18 / 3 = 6 vertices in the draw. The buffer
    // stays in m_owned, so each call adds one until tear-down.
    gpu::Buffer* buffer = MakeVertexBuffer(positions.data(), static_cast<std::uint32_t>(positions.size() * 4));
    const std::uint32_t stride = 12;
    const std::uint32_t offset = 0;
    m_context->IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
    m_context->Draw(static_cast<std::uint32_t>(positions.size() / 3), 0);
}

void ColourQuad::Create(gpu::Device* device) {
    // Drops the objects of an earlier Create, so the quad can be made again on another device.
    Release();
    // Borrowed without a reference: the device has to stay alive for as long as Draw is called.
    m_device = device;
    gpu::Blob* vs = nullptr;
    gpu::Blob* ps = nullptr;
    ASSERT_EQ(gpu::CompileShader(kPositionVertexShader, "quad", "main", "vs_5_0", &vs, nullptr), gpu::kOk);
    ASSERT_EQ(gpu::CompileShader(kColourPixelShader, "quad", "main", "ps_5_0", &ps, nullptr), gpu::kOk);
    EXPECT_EQ(device->CreateVertexShader(vs->GetBufferPointer(), vs->GetBufferSize(), &m_vertexShader), gpu::kOk);
    EXPECT_EQ(device->CreatePixelShader(ps->GetBufferPointer(), ps->GetBufferSize(), &m_pixelShader), gpu::kOk);
    const gpu::InputElementDesc element{"POSITION", 0, gpu::Format::R32G32B32_Float, 0, 0,
                                        gpu::InputClassification::PerVertex, 0};
    EXPECT_EQ(device->CreateInputLayout(&element, 1, vs->GetBufferPointer(), vs->GetBufferSize(), &m_layout), gpu::kOk);
    // The layout was the last to need the bytecode.
    vs->Release();
    ps->Release();
    gpu::BufferDesc colour;
    colour.byteWidth = 16;
    colour.usage = gpu::Usage::Dynamic;
    colour.bindFlags = gpu::kBindConstantBuffer;
    colour.cpuAccessFlags = gpu::kCpuAccessWrite;
    EXPECT_EQ(device->CreateBuffer(colour, nullptr, &m_colour), gpu::kOk);
}

void ColourQuad::Release() {
    gpu::SafeRelease(m_vertexShader);
    gpu::SafeRelease(m_pixelShader);
    gpu::SafeRelease(m_layout);
    gpu::SafeRelease(m_colour);
    gpu::SafeRelease(m_quad);
}

void ColourQuad::Draw(gpu::DeviceContext* context, const std::array<float, 4>& rgba, float depth) {
    // Create records some failures with EXPECT and carries on, so a missing piece is caught here
    // before it is bound.
    ASSERT_TRUE(m_vertexShader != nullptr && m_pixelShader != nullptr && m_layout != nullptr && m_colour != nullptr)
        << "the quad's pipeline was not made";
    gpu::SafeRelease(m_quad);
    // In strip order: bottom left, top left, bottom right, top right. Both triangles wind
    // clockwise with y pointing up. The depth is part of the vertices, which is why each draw
    // makes a new buffer.
    const float quad[] = {-1, -1, depth, -1, 1, depth, 1, -1, depth, 1, 1, depth};
    gpu::BufferDesc vertices;
    vertices.byteWidth = sizeof quad;
    vertices.bindFlags = gpu::kBindVertexBuffer;
    const gpu::SubresourceData data{quad, 0, 0};
    ASSERT_EQ(m_device->CreateBuffer(vertices, &data, &m_quad), gpu::kOk);
    gpu::MappedSubresource mapped;
    ASSERT_EQ(context->Map(m_colour, 0, gpu::MapType::WriteDiscard, 0, &mapped), gpu::kOk);
    std::memcpy(mapped.data, rgba.data(), 16);
    context->Unmap(m_colour, 0);
    const std::uint32_t stride = 12;
    const std::uint32_t offset = 0;
    // Binds the whole pipeline on each draw, so it doesn't matter what the caller had bound there.
    // The targets, viewport, depth and blend state are left as they are.
    context->IASetVertexBuffers(0, 1, &m_quad, &stride, &offset);
    context->IASetInputLayout(m_layout);
    context->IASetPrimitiveTopology(gpu::PrimitiveTopology::TriangleStrip);
    context->VSSetShader(m_vertexShader);
    context->PSSetShader(m_pixelShader);
    context->PSSetConstantBuffers(0, 1, &m_colour);
    context->Draw(4, 0);
}

std::array<std::uint8_t, 4> HeadlessTest::Pixel(const gpu::Image& image, std::uint32_t x, std::uint32_t y) {
    // Rows follow each other without padding, four bytes per pixel: in an image 64 wide, x = 3 and
    // y = 2 give (128 + 3) * 4 = 524. Both coordinates must lie inside the image.
    const std::size_t at = (static_cast<std::size_t>(y) * image.width + x) * 4;
    return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2], image.pixels[at + 3]};
}

} // namespace gpu_test
