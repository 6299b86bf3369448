/*
 * Checks the gpu layer's edges rather than its pictures: how objects end, and how calls that
 * cannot be honoured are turned down. The lifetime test builds and binds one set of objects per
 * release order through a shared helper, then drops them by index, so a fault shows as a crash or
 * a failed creation. The two BadInput tests run on the headless fixture's device and context. They
 * pass slots or descriptions outside the allowed range and then look at what stayed bound, at the
 * negative result code, or at the output pointer, which must still be null.
 */
#include "support/headless_fixture.h"

#include <algorithm>
#include <numeric>

namespace gpu_test {
namespace {

// Every kind of object, bound where it can be, then released in the given order; with 0..n-1
// naming: device, context, swap chain, buffer, texture, view, sampler, blend, shader, layout.
void BuildBindAndRelease(const std::vector<int>& order) {
    gpu::SwapChainDesc desc;
    desc.width = 16;
    desc.height = 16;
    gpu::SwapChain* swapChain = nullptr;
    gpu::Device* device = nullptr;
    gpu::DeviceContext* context = nullptr;
    ASSERT_EQ(gpu::CreateDeviceAndSwapChain(desc, &swapChain, &device, &context), gpu::kOk);
    gpu::BufferDesc bufferDesc;
    bufferDesc.byteWidth = 16;
    bufferDesc.usage = gpu::Usage::Dynamic;
    bufferDesc.bindFlags = gpu::kBindConstantBuffer;
    bufferDesc.cpuAccessFlags = gpu::kCpuAccessWrite;
    gpu::Buffer* buffer = nullptr;
    ASSERT_EQ(device->CreateBuffer(bufferDesc, nullptr, &buffer), gpu::kOk);
    gpu::TextureDesc textureDesc;
    textureDesc.width = 4;
    textureDesc.height = 4;
    textureDesc.format = gpu::Format::R8G8B8A8_UNorm;
    textureDesc.bindFlags = gpu::kBindShaderResource;
    gpu::Texture* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(textureDesc, nullptr, &texture), gpu::kOk);
    gpu::ShaderResourceView* view = nullptr;
    ASSERT_EQ(device->CreateShaderResourceView(texture, nullptr, &view), gpu::kOk);
    gpu::SamplerState* sampler = nullptr;
    ASSERT_EQ(device->CreateSamplerState(gpu::SamplerDesc{}, &sampler), gpu::kOk);
    gpu::BlendState* blend = nullptr;
    ASSERT_EQ(device->CreateBlendState(gpu::BlendDesc{}, &blend), gpu::kOk);
    gpu::Blob* code = nullptr;
    ASSERT_EQ(gpu::CompileShader(kPositionVertexShader, "lifetime", "main", "vs_5_0", &code, nullptr), gpu::kOk);
    gpu::VertexShader* shader = nullptr;
    ASSERT_EQ(device->CreateVertexShader(code->GetBufferPointer(), code->GetBufferSize(), &shader), gpu::kOk);
    const gpu::InputElementDesc element{"POSITION", 0, gpu::Format::R32G32B32_Float, 0, 0,
                                        gpu::InputClassification::PerVertex, 0};
    gpu::InputLayout* layout = nullptr;
    ASSERT_EQ(device->CreateInputLayout(&element, 1, code->GetBufferPointer(), code->GetBufferSize(), &layout), gpu::kOk);
    // The layout is built from the vertex shader's bytecode as well, so the blob can go only after
    // both creations. From here on, neither object may lean on the caller's copy.
    code->Release();
    // Binding before releasing matters: in orders that drop an object ahead of the context, the
    // object is still in one of the context's slots when its caller's reference goes.
    context->VSSetConstantBuffers(0, 1, &buffer);
    context->PSSetShaderResources(0, 1, &view);
    context->PSSetSamplers(0, 1, &sampler);
    context->OMSetBlendState(blend, nullptr, 0xFFFFFFFFu);
    context->VSSetShader(shader);
    context->IASetInputLayout(layout);
    context->Draw(3, 0);
    // The position in this array is the number used in the orders, so the two must change
    // together. An order has to name each index once: a repeat would release an object twice, and
    // an omission would leak it.
    gpu::Object* objects[] = {device, context, swapChain, buffer, texture, view, sampler, blend, shader, layout};
    for (const int index : order) {
        objects[index]->Release();
    }
}

TEST(ObjectLifetime, ObjectsMayBeReleasedInAnyOrder) {
    // Ascending order drops the device first, then the context, while all that they made is still
    // held; the reversed order drops the layout first and the device last.
    std::vector<int> order(10);
    std::iota(order.begin(), order.end(), 0);
    BuildBindAndRelease(order);
    std::reverse(order.begin(), order.end());
    BuildBindAndRelease(order);
    BuildBindAndRelease({1, 0, 2, 5, 4, 3, 9, 8, 7, 6});
    // Here the texture goes first and the view made from it goes last, with the device released in
    // between, so the view has to outlive the caller's hold on both.
    BuildBindAndRelease({4, 8, 0, 6, 2, 9, 1, 3, 7, 5});
    gpu::Buffer* none = nullptr;
    gpu::SafeRelease(none);
    EXPECT_EQ(none, nullptr);
}

using BadInput = HeadlessTest;

TEST_F(BadInput, OutOfRangeSlotsAreRefusedAndNothingIsWritten) {
    gpu::Buffer* kept = MakeConstantBuffer(16);
    gpu::Buffer* other = MakeConstantBuffer(16);
    // Slot 13 with a count of 1 is the last valid use. The next call covers 13 and 14 and must be
    // refused whole: writing just the part that fits would replace `kept` in slot 13.
    m_context->PSSetConstantBuffers(13, 1, &kept);
    gpu::Buffer* two[2] = {other, other};
    m_context->PSSetConstantBuffers(13, 2, two);
    // In 32 bits 0xFFFFFFFF + 2 wraps to 1, so a range check that simply adds start and count
    // would let this call through.
    m_context->PSSetConstantBuffers(0xFFFFFFFFu, 2, two);
    gpu::Buffer* bound = nullptr;
    m_context->PSGetConstantBuffers(13, 1, &bound);
    EXPECT_EQ(bound, kept);
    // The get call gives the caller a reference of its own, which is dropped here.
    gpu::SafeRelease(bound);

    gpu::SamplerState* sampler = nullptr;
    ASSERT_EQ(m_device->CreateSamplerState(gpu::SamplerDesc{}, &sampler), gpu::kOk);
    m_owned.push_back(sampler);
    gpu::SamplerState* samplers[2] = {sampler, sampler};
    // Slots 15 and 16 are asked for and 15 alone would be valid; it must still read back as empty,
    // since the call is refused as a whole.
    m_context->PSSetSamplers(15, 2, samplers);
    gpu::SamplerState* boundSampler = nullptr;
    m_context->PSGetSamplers(15, 1, &boundSampler);
    EXPECT_EQ(boundSampler, nullptr);

    // Nothing is read back after the next two calls; the test asks only that they return.
    gpu::ShaderResourceView* views[1] = {nullptr};
    m_context->PSSetShaderResources(16, 1, views);
    const std::uint32_t stride = 12;
    const std::uint32_t offset = 0;
    m_context->IASetVertexBuffers(16, 1, &other, &stride, &offset);
}

TEST_F(BadInput, DescriptionsTheLayerCannotHonourGiveFailureCodes) {
    auto buffer = [](std::uint32_t bytes, gpu::Usage usage, std::uint32_t bind, std::uint32_t cpu) {
        gpu::BufferDesc desc;
        desc.byteWidth = bytes;
        desc.usage = usage;
        desc.bindFlags = bind;
        desc.cpuAccessFlags = cpu;
        return desc;
    };
    // In order: no bytes at all; a constant buffer whose 20 bytes are not a multiple of 16;
    // dynamic usage without CPU write access; CPU write access on default usage; and immutable
    // usage, which fails because the loop below passes no initial data.
    const gpu::BufferDesc badBuffers[] = {
        buffer(0, gpu::Usage::Default, gpu::kBindVertexBuffer, 0),
        buffer(20, gpu::Usage::Dynamic, gpu::kBindConstantBuffer, gpu::kCpuAccessWrite),
        buffer(16, gpu::Usage::Dynamic, gpu::kBindConstantBuffer, 0),
        buffer(16, gpu::Usage::Default, gpu::kBindVertexBuffer, gpu::kCpuAccessWrite),
        buffer(16, gpu::Usage::Immutable, gpu::kBindVertexBuffer, 0),
    };
    for (const gpu::BufferDesc& desc : badBuffers) {
        gpu::Buffer* result = nullptr;
        // Failure codes are negative, hence the comparison with 0 instead of with one particular
        // code.
        EXPECT_LT(m_device->CreateBuffer(desc, nullptr, &result), 0) << desc.byteWidth;
        EXPECT_EQ(result, nullptr);
    }

    auto texture = [](std::uint32_t width, std::uint32_t height, std::uint32_t mips, std::uint32_t array,
                      std::uint32_t misc) {
        gpu::TextureDesc desc;
        desc.width = width;
        desc.height = height;
        desc.mipLevels = mips;
        desc.arraySize = array;
        desc.miscFlags = misc;
        desc.format = gpu::Format::R8G8B8A8_UNorm;
        desc.bindFlags = gpu::kBindShaderResource;
        return desc;
    };
    // A 4x4 texture has three levels (4, 2, 1), so asking for four is one too many. Each row
    // breaks one rule and keeps the others, so that a refusal points at that rule.
    const gpu::TextureDesc badTextures[] = {
        texture(0, 4, 1, 1, 0),
        texture(4, 4, 4, 1, 0),                       // more levels than the chain has
        texture(8, 4, 1, 6, gpu::kMiscTextureCube),   // cube faces not square
        texture(4, 4, 1, 5, gpu::kMiscTextureCube),   // not six faces
        texture(4, 4, 1, 1, gpu::kMiscGenerateMips),  // mip generation without a render target
    };
    for (const gpu::TextureDesc& desc : badTextures) {
        gpu::Texture* result = nullptr;
        EXPECT_LT(m_device->CreateTexture(desc, nullptr, &result), 0) << desc.width << "x" << desc.height;
        EXPECT_EQ(result, nullptr);
    }

    gpu::SamplerDesc badSampler;
    badSampler.addressU = static_cast<gpu::AddressMode>(9);
    gpu::SamplerState* sampler = nullptr;
    EXPECT_LT(m_device->CreateSamplerState(badSampler, &sampler), 0);
    gpu::BlendDesc badBlend;
    badBlend.renderTarget[0].blendEnable = true;
    gpu::BlendState* blend = nullptr;
    EXPECT_LT(m_device->CreateBlendState(badBlend, &blend), 0);
    gpu::DepthStencilDesc badStencil;
    badStencil.stencilEnable = true;
    gpu::DepthStencilState* depth = nullptr;
    EXPECT_LT(m_device->CreateDepthStencilState(badStencil, &depth), 0);
    gpu::RasterizerDesc badRaster;
    badRaster.cullMode = static_cast<gpu::CullMode>(0);
    gpu::RasterizerState* raster = nullptr;
    EXPECT_LT(m_device->CreateRasterizerState(badRaster, &raster), 0);
    EXPECT_EQ(sampler, nullptr);
    EXPECT_EQ(blend, nullptr);
    EXPECT_EQ(depth, nullptr);
    EXPECT_EQ(raster, nullptr);

    gpu::SwapChainDesc badChain;
    gpu::SwapChain* chain = nullptr;
    gpu::Device* device = nullptr;
    EXPECT_LT(gpu::CreateDeviceAndSwapChain(badChain, &chain, &device, nullptr), 0);
    // The first attempt leaves the size as constructed; this one gives a plain 8x8 size, so that
    // the 64 samples are the reason left for refusal.
    badChain.width = badChain.height = 8;
    badChain.sampleDesc.count = 64;
    EXPECT_LT(gpu::CreateDeviceAndSwapChain(badChain, &chain, &device, nullptr), 0);
    EXPECT_EQ(chain, nullptr);
    EXPECT_EQ(device, nullptr);

    gpu::MappedSubresource mapped;
    // The descriptions serve here merely as 16 readable bytes to fill the buffer; their meaning
    // plays no part.
    gpu::Buffer* staticBuffer = MakeVertexBuffer(badBuffers, 16);
    EXPECT_LT(m_context->Map(staticBuffer, 0, gpu::MapType::WriteDiscard, 0, &mapped), 0);
    EXPECT_LT(m_context->Map(nullptr, 0, gpu::MapType::WriteDiscard, 0, &mapped), 0);
}

} // namespace
} // namespace gpu_test
