/*
 * Runs tables of cases through the description checks, each row giving an input and the result
 * expected of it. Texture descriptions are completed in place, so for accepted ones the resulting
 * level count is checked too, while buffers and samplers are only accepted or refused. Several
 * refused rows differ from an accepted one in a single value, which ties the refusal to one rule.
 */
#include "gpu/description_rules.h"

#include <gtest/gtest.h>

#include <string>

// The rules every backend applies to descriptions before its API sees them: plain logic, checked
// without a device.
namespace gpu_test {
namespace {

using gpu::TextureDesc;
using gpu::TextureDimension;

TEST(DescriptionRules, MipExtentsHalveDownToOne) {
    struct Case {
        std::uint32_t size, level, extent;
    };
    // The extent is the size shifted right by the level, rounded down and never below 1: 5 at
    // level 1 gives 2, and 256 at level 12 gives 1 rather than 0. Level 40 exceeds the 32 bits of
    // the size, where a plain shift would be undefined in C++, and must still give 1.
    for (const Case c : {Case{256, 0, 256}, Case{256, 3, 32}, Case{256, 8, 1}, Case{256, 12, 1}, Case{5, 1, 2},
                         Case{5, 2, 1}, Case{1, 0, 1}, Case{0x80000000u, 31, 1}, Case{7, 40, 1}}) {
        EXPECT_EQ(gpu::MipExtent(c.size, c.level), c.extent) << c.size << " at level " << c.level;
    }
}

// Passing 0 for mips asks for the full chain. The only bind flag is the shader resource one, so
// cases that need a render target must add it.
TextureDesc Texture(TextureDimension dimension, std::uint32_t width, std::uint32_t height, std::uint32_t depth,
                    std::uint32_t mips, std::uint32_t array = 1) {
    TextureDesc desc;
    desc.dimension = dimension;
    desc.width = width;
    desc.height = height;
    desc.depth = depth;
    desc.mipLevels = mips;
    desc.arraySize = array;
    desc.format = gpu::Format::R8G8B8A8_UNorm;
    desc.bindFlags = gpu::kBindShaderResource;
    return desc;
}

TEST(DescriptionRules, TextureShapesAreCompletedOrRefused) {
    using D = TextureDimension;
    struct Case {
        const char* name;
        TextureDesc desc;
        bool initialData;
        bool valid;
        std::uint32_t mips; // after completion
    };
    // The two broken cubes below are copied from this one after its flag is set, so each differs
    // from it in one field.
    TextureDesc cube = Texture(D::Texture2D, 64, 64, 1, 0, 6);
    cube.miscFlags = gpu::kMiscTextureCube;
    TextureDesc oblongCube = cube;
    oblongCube.height = 32;
    TextureDesc fiveFacedCube = cube;
    fiveFacedCube.arraySize = 5;
    // A multisampled texture has a single level: asking for the full chain with 0 is completed to
    // 1, but asking for 2 is refused.
    TextureDesc multisampled = Texture(D::Texture2D, 64, 64, 1, 1);
    multisampled.sampleDesc.count = 4;
    TextureDesc multisampledChain = multisampled;
    multisampledChain.mipLevels = 0;
    TextureDesc multisampledMips = multisampled;
    multisampledMips.mipLevels = 2;
    TextureDesc generated = Texture(D::Texture2D, 64, 64, 1, 0);
    generated.miscFlags = gpu::kMiscGenerateMips;
    // Generating mips needs both bindings, so the render target flag is added to the shader
    // resource flag, not put in its place.
    TextureDesc generatedTarget = generated;
    generatedTarget.bindFlags |= gpu::kBindRenderTarget;
    // A full chain halves the longest side down to 1: 256 x 64 has 9 levels, so 10 is one too
    // many. In 3D the depth counts as a side, so 4 x 4 x 32 has 6; array layers do not count, so a
    // 1D array of width 16 has 5.
    const Case cases[] = {
        {"2D full chain", Texture(D::Texture2D, 256, 64, 1, 0), false, true, 9},
        {"2D two levels", Texture(D::Texture2D, 256, 64, 1, 2), false, true, 2},
        {"2D more levels than the chain", Texture(D::Texture2D, 256, 64, 1, 10), false, false, 0},
        {"1D chain ignores nothing but the width", Texture(D::Texture1D, 16, 1, 1, 0, 4), false, true, 5},
        {"1D with a height", Texture(D::Texture1D, 16, 2, 1, 1), false, false, 0},
        {"2D with a depth", Texture(D::Texture2D, 16, 16, 2, 1), false, false, 0},
        {"3D chain counts the depth", Texture(D::Texture3D, 4, 4, 32, 0), false, true, 6},
        {"3D array", Texture(D::Texture3D, 4, 4, 4, 1, 2), false, false, 0},
        {"zero width", Texture(D::Texture2D, 0, 4, 1, 1), false, false, 0},
        {"zero array size", Texture(D::Texture2D, 4, 4, 1, 1, 0), false, false, 0},
        {"cube", cube, false, true, 7},
        {"cube of unequal sides", oblongCube, false, false, 0},
        {"cube of five faces", fiveFacedCube, false, false, 0},
        {"multisampled", multisampled, false, true, 1},
        {"multisampled asking for the chain", multisampledChain, false, true, 1},
        {"multisampled with mips", multisampledMips, false, false, 0},
        {"multisampled with initial data", multisampled, true, false, 0},
        {"generated mips without a render target", generated, false, false, 0},
        {"generated mips", generatedTarget, false, true, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Completion writes into the description, so it works on a copy of the constant row.
        TextureDesc desc = c.desc;
        EXPECT_EQ(gpu::CompleteTextureDesc(desc, c.initialData), c.valid);
        // The 0 in refused rows is only a filler; the level count after a refusal is not checked.
        if (c.valid) {
            EXPECT_EQ(desc.mipLevels, c.mips);
        }
    }
}

TEST(DescriptionRules, BufferUsageAndAccessGoTogether) {
    using gpu::Usage;
    struct Case {
        const char* name;
        std::uint32_t bytes;
        std::uint32_t bind;
        Usage usage;
        std::uint32_t access;
        bool initialData;
        bool valid;
    };
    // Constant buffers come in registers of 16 bytes, so 32 is accepted and 20 refused. Default
    // usage takes no CPU access, immutable must have its data at creation, dynamic takes CPU
    // writes but not reads, and staging may not be bound to the pipeline.
    const Case cases[] = {
        {"default vertex buffer", 64, gpu::kBindVertexBuffer, Usage::Default, 0, false, true},
        {"empty", 0, gpu::kBindVertexBuffer, Usage::Default, 0, false, false},
        {"constant buffer of whole registers", 32, gpu::kBindConstantBuffer, Usage::Dynamic, gpu::kCpuAccessWrite,
         false, true},
        {"constant buffer of part of a register", 20, gpu::kBindConstantBuffer, Usage::Default, 0, false, false},
        {"default with CPU access", 64, gpu::kBindVertexBuffer, Usage::Default, gpu::kCpuAccessWrite, false, false},
        {"immutable with data", 64, gpu::kBindIndexBuffer, Usage::Immutable, 0, true, true},
        {"immutable without data", 64, gpu::kBindIndexBuffer, Usage::Immutable, 0, false, false},
        {"dynamic without writes", 64, gpu::kBindVertexBuffer, Usage::Dynamic, 0, false, false},
        {"dynamic read back", 64, gpu::kBindVertexBuffer, Usage::Dynamic,
         gpu::kCpuAccessWrite | gpu::kCpuAccessRead, false, false},
        {"staging", 64, 0, Usage::Staging, gpu::kCpuAccessRead, false, true},
        {"staging bound to the pipeline", 64, gpu::kBindVertexBuffer, Usage::Staging, gpu::kCpuAccessRead, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gpu::BufferDesc desc;
        desc.byteWidth = c.bytes;
        desc.bindFlags = c.bind;
        desc.usage = c.usage;
        desc.cpuAccessFlags = c.access;
        EXPECT_EQ(gpu::IsValid(desc, c.initialData), c.valid);
    }
}

TEST(DescriptionRules, SamplerRangesAreChecked) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; each edits a
        // default description, so a refusal comes from that edit.
        void (*change)(gpu::SamplerDesc&);
        bool valid;
    };
    // The address cases use W, U and V in turn, so a check that skipped an axis would show.
    // Anisotropy is tried on both sides of its limit of 16, and the last case puts the lowest
    // level of detail above the highest.
    const Case cases[] = {
        {"default", [](gpu::SamplerDesc&) {}, true},
        {"mirror once", [](gpu::SamplerDesc& d) { d.addressW = gpu::AddressMode::MirrorOnce; }, true},
        {"address 0", [](gpu::SamplerDesc& d) { d.addressU = static_cast<gpu::AddressMode>(0); }, false},
        {"address 6", [](gpu::SamplerDesc& d) { d.addressV = static_cast<gpu::AddressMode>(6); }, false},
        {"anisotropy 16", [](gpu::SamplerDesc& d) { d.maxAnisotropy = 16; }, true},
        {"anisotropy 17", [](gpu::SamplerDesc& d) { d.maxAnisotropy = 17; }, false},
        {"lod range upside down", [](gpu::SamplerDesc& d) { d.minLod = 3.0f; d.maxLod = 2.0f; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gpu::SamplerDesc desc;
        c.change(desc);
        EXPECT_EQ(gpu::HasValidRanges(desc), c.valid);
    }
}

} // namespace
} // namespace gpu_test
