/*
 * Loads DDS files from a mounted archive into textures on a headless device and checks the result
 * code, the view, the texture behind it and, for a cube, the colours that reach the screen.
 * LoadDdsTexture takes either a path or a DdsFileAhead that reads the file beforehand, and several
 * tests run both ways and expect the same outcome. The fixture keeps the current view in m_view,
 * which has to be released before the slot is handed to the loader again. For the retry after a
 * refused texture, a wrapper around the real device turns down the first request and records what
 * is asked for next.
 */
#include "asset_gpu_fixture.h"
#include "assets/bc7_blocks.h"
#include "support/dds_builder.h"
#include "assets/dds_texture.h"
#include "support/failing_allocations.h"
#include "support/forwarding_device.h"

#include <gtest/gtest.h>

#include <new>

namespace {

using asset_test::AssetGpuTest;
using testing_support::BuildDdsFile;
using testing_support::DdsDx10Fields;
using testing_support::DdsFileFields;
using testing_support::LegacyRgba;

// The level count comes before the array size here, and both are plain numbers, so the order of
// the arguments needs care. With a miscFlag of 4 the array size counts cubes: 2 stands for 12
// faces.
DdsFileFields Dx10(std::uint32_t format, std::uint32_t dimension, std::uint32_t width, std::uint32_t height,
                   std::uint32_t mips, std::uint32_t arraySize = 1, std::uint32_t miscFlag = 0) {
    DdsFileFields fields;
    fields.width = width;
    fields.height = height;
    fields.mipCount = mips;
    fields.dx10 = DdsDx10Fields{format, dimension, miscFlag, arraySize};
    return fields;
}

// The sky-box layout at a smaller edge: six faces of BC7, each with its whole chain; every level of
// face f is one solid colour, red 40 f, green 36 times the level.
std::string SolidBc7Cube(std::uint32_t edge, std::uint32_t mips) {
    // The loops follow the order of the file: a face with its levels from the largest down, then
    // the next face.
    std::string data;
    for (std::uint32_t face = 0; face < 6; ++face) {
        for (std::uint32_t level = 0; level < mips; ++level) {
            // The edge in 4 x 4 blocks, at least one. An edge of 64 gives 16, 8, 4, 2, 1, 1, 1
            // over seven levels.
            const std::uint32_t blocks = std::max(1u, (edge >> level) / 4);
            for (std::uint32_t i = 0; i < blocks * blocks; ++i) {
                // The four values share one low bit per endpoint, so they all have to be even, as
                // multiples of 40 and 36, 200 and 254 are. They also have to fit into a byte: face
                // 5 gives 200 and level 6 gives 216, but level 8 would give 288 and wrap.
                data += testing_support::SolidBc7Block(static_cast<std::uint8_t>(40 * face),
                                                       static_cast<std::uint8_t>(36 * level), 200, 254);
            }
        }
    }
    // Built with no data bytes, so that the blocks made above follow directly after the headers.
    const std::string headers = BuildDdsFile(testing_support::Bc7CubeFields(edge, mips), 0);
    return headers + data;
}

// Adds the view under test to the GPU fixture, with helpers to load it and to look at the texture
// behind it.
class DdsTextureTest : public AssetGpuTest {
protected:
    // The view goes first, before the base class takes down what it set up.
    void TearDown() override {
        gpu::SafeRelease(m_view);
        AssetGpuTest::TearDown();
    }

    gpu::Result Load(const char16_t* path) {
        // The loader overwrites the slot without releasing what it holds, so a view from an
        // earlier load would leak.
        gpu::SafeRelease(m_view);
        return LoadDdsTexture(m_device, path, &m_view);
    }

    // Needs a loaded view. GetResource hands out a reference of its own, which is given back once
    // the description has been copied. The cast holds for 1D, 2D and volume textures alike, as one
    // Texture type covers them and its description names the dimension.
    gpu::TextureDesc ViewedTexture() {
        gpu::Resource* resource = nullptr;
        m_view->GetResource(&resource);
        const gpu::TextureDesc desc = static_cast<gpu::Texture*>(resource)->GetDesc();
        resource->Release();
        return desc;
    }

    // Owned by the fixture: released before the next load and in TearDown.
    gpu::ShaderResourceView* m_view = nullptr;
};

TEST_F(DdsTextureTest, GivesEachFailingFileItsResultCodeAndLeavesTheSlotEmpty) {
    const std::size_t cubeBytes = testing_support::Bc7CubeDataBytes(16, 5);
    MountFiles({
        {"dat/array0.dds", BuildDdsFile(Dx10(28, 3, 4, 4, 1, 0), 64)},
        {"dat/someFaces.dds", BuildDdsFile(
                                  [] {
                                      auto f = LegacyRgba(4, 4, 1);
                                      // The cube flag with the bit of one face only. The file
                                      // still has the 6 * 64 bytes of a whole cube, so a lack of
                                      // data cannot be what fails it.
                                      f.caps2 = 0x200 | 0x0400;
                                      return f;
                                  }(),
                                  6 * 64)},
        {"dat/mips16.dds", BuildDdsFile(LegacyRgba(1, 1, 16), 64)},
        {"dat/cutShort.dds", BuildDdsFile(testing_support::Bc7CubeFields(16, 5), cubeBytes - 1)},
        {"dat/127.dds", BuildDdsFile(LegacyRgba(1, 1, 1), 4).substr(0, 127)},
        {"dat/empty.dds", ""},
        {"dat/p8.dds", BuildDdsFile(Dx10(113, 3, 4, 4, 1), 16)},
        {"dat/zeroWidth.dds", BuildDdsFile(LegacyRgba(0, 4, 1), 16)},
    });
    // An empty file and a missing one differ: the first is read and refused as an invalid
    // argument, the second fails in the read. The file of width 0 passes the loader's own checks
    // and gets its code from the device.
    const struct {
        const char16_t* path;
        gpu::Result expected;
    } cases[] = {
        {u"dat/array0.dds", gpu::kInvalidData},
        {u"dat/someFaces.dds", gpu::kNotSupported},
        {u"dat/mips16.dds", gpu::kNotSupported},
        {u"dat/cutShort.dds", gpu::kEndOfFile},
        {u"dat/127.dds", gpu::kFail},
        {u"dat/empty.dds", gpu::kInvalidArg},
        {u"dat/p8.dds", gpu::kNotSupported},
        {u"dat/missing.dds", gpu::kFail},
        {u"dat/zeroWidth.dds", gpu::kInvalidArg}, // refused by the device
    };
    for (const auto& c : cases) {
        // An address that must not be followed. It shows that the loader puts null into the slot
        // on failure, and that it does so without releasing the old value, which would crash here.
        auto* const stale = reinterpret_cast<gpu::ShaderResourceView*>(std::uintptr_t{0x10});
        // The slot is cleared once the file is read, before any check.
        const bool unread = std::u16string_view(c.path) == u"dat/missing.dds";
        // The missing file fails before the slot is cleared, so its slot starts out null; with the
        // stale value the check for null below would fail.
        gpu::ShaderResourceView* view = unread ? nullptr : stale;
        EXPECT_EQ(LoadDdsTexture(m_device, c.path, &view), c.expected) << std::string(c.path, c.path + 16);
        EXPECT_EQ(view, nullptr) << std::string(c.path, c.path + 16);

        // Read ahead on a thread of its own, the file fails the same way.
        DdsFileAhead ahead(c.path);
        // A slot of its own, stale again, so that the outcome of the load by path cannot stand in
        // for this one.
        gpu::ShaderResourceView* aheadView = unread ? nullptr : stale;
        EXPECT_EQ(LoadDdsTexture(m_device, ahead, &aheadView), c.expected) << "ahead " << std::string(c.path, c.path + 16);
        EXPECT_EQ(aheadView, nullptr) << "ahead " << std::string(c.path, c.path + 16);
    }
}

// No memory for the file's bytes: the load fails with the allocator's exception on the thread that
// asked for the texture, whether the file is read there or was read ahead on a thread of its own, so
// the start-up's handler reports it either way. A second load then succeeds.
TEST_F(DdsTextureTest, AnAllocationFailureOfTheReadReachesTheCallerOnEitherThread) {
    MountFiles({{"dat/skybox03.dds", SolidBc7Cube(64, 7)}});
    if (!testing_support::FailingArrayAllocations::Available()) {
        GTEST_SKIP() << "the allocator cannot be replaced in this build";
    }
    using testing_support::FailingThreads;
#ifdef __EMSCRIPTEN__
    // The page has one thread: what is read ahead is read on it, when it is taken.
    constexpr bool kReadAheadOnAThreadOfItsOwn = false;
#else
    // Decides which thread is expected to hit the failed allocation: the reader's own where there
    // are threads, otherwise the one running the test.
    constexpr bool kReadAheadOnAThreadOfItsOwn = true;
#endif
    const struct {
        const char* name;
        bool ahead;
        // For the read ahead, failures are limited to threads other than this one, so an
        // allocation made here cannot be mistaken for the one of the read.
        FailingThreads threads;
    } cases[] = {
        {"read by path, on this thread", false, FailingThreads::Any},
        {"read ahead", true, kReadAheadOnAThreadOfItsOwn ? FailingThreads::OtherThanTheCreator : FailingThreads::Any},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The successful load at the end of the previous case left a view behind, and the
        // read-ahead branch passes the slot directly instead of going through Load.
        gpu::SafeRelease(m_view);
        {
            // The cube has 32928 bytes of texels, well over the 16384 given here. The object lives
            // in a block of its own so that allocations work again for the second load.
            testing_support::FailingArrayAllocations failing(16 * 1024, c.threads);
            if (c.ahead) {
                // Created while the failures are switched on, since the read may start at once on
                // its own thread.
                DdsFileAhead ahead(u"dat/skybox03.dds");
                // The exception has to cross from the reading thread to this one, so it is
                // expected where the file is taken.
                EXPECT_THROW(LoadDdsTexture(m_device, ahead, &m_view), std::bad_alloc);
            } else {
                EXPECT_THROW(Load(u"dat/skybox03.dds"), std::bad_alloc);
            }
            // Exactly one failure: the read is not tried again behind the caller's back.
            EXPECT_EQ(failing.Failures(), 1);
            // True for the read by path, and false for the read ahead where that has a thread of
            // its own.
            EXPECT_EQ(failing.FailedOnTheCreator(), !(c.ahead && kReadAheadOnAThreadOfItsOwn));
            EXPECT_EQ(m_view, nullptr);
        }
        // Nothing of the failed attempt may stick: the same file loads normally once memory is
        // available.
        EXPECT_EQ(Load(u"dat/skybox03.dds"), gpu::kOk);
    }
}

TEST_F(DdsTextureTest, RefusesAMissingDeviceOrViewSlot) {
    MountFiles({{"dat/ok.dds", BuildDdsFile(LegacyRgba(1, 1, 1), 4)}});
    gpu::ShaderResourceView* view = nullptr;
    EXPECT_EQ(LoadDdsTexture(nullptr, u"dat/ok.dds", &view), gpu::kInvalidArg);
    EXPECT_EQ(LoadDdsTexture(m_device, u"dat/ok.dds", nullptr), gpu::kInvalidArg);
    // The same file loads when both arguments are given, which shows that the two refusals above
    // came from the missing argument and not from the file.
    EXPECT_EQ(LoadDdsTexture(m_device, u"dat/ok.dds", &view), gpu::kOk);
    ASSERT_NE(view, nullptr);
    view->Release();
}

// Loaded from its path, or from the file read ahead as the start-up reads the sky.
class DdsCubeLoad : public DdsTextureTest, public testing::WithParamInterface<bool> {};

// The function supplies the suffix of the test name in place of an index. GoogleTest requires
// these suffixes to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(ByPathAndReadAhead, DdsCubeLoad, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& param) { return param.param ? "ReadAhead" : "ByPath"; });

// The sky box's shape: a BC7 cube with every level down to 1 x 1, sampled face by face.
TEST_P(DdsCubeLoad, MakesACubeViewWithAllItsLevelsFromABc7Cube) {
    MountFiles({{"dat/skybox03.dds", SolidBc7Cube(64, 7)}});
    if (GetParam()) {
        // Gone at the end of this block, before the view is used: the texture must not depend on
        // the bytes that were read ahead.
        DdsFileAhead ahead(u"dat/skybox03.dds");
        ASSERT_EQ(LoadDdsTexture(m_device, ahead, &m_view), gpu::kOk);
    } else {
        ASSERT_EQ(Load(u"dat/skybox03.dds"), gpu::kOk);
    }
    ASSERT_NE(m_view, nullptr);
    const gpu::ShaderResourceViewDesc view = m_view->GetDesc();
    EXPECT_EQ(view.viewDimension, gpu::ViewDimension::TextureCube);
    EXPECT_EQ(view.format, gpu::Format::BC7_UNorm);
    EXPECT_EQ(view.mostDetailedMip, 0u);
    EXPECT_EQ(view.mipLevels, 7u);
    const gpu::TextureDesc texture = ViewedTexture();
    EXPECT_EQ(texture.width, 64u);
    EXPECT_EQ(texture.height, 64u);
    // The texture counts faces, while the view presents them as a single cube.
    EXPECT_EQ(texture.arraySize, 6u);
    EXPECT_EQ(texture.mipLevels, 7u);
    EXPECT_NE(texture.miscFlags & gpu::kMiscTextureCube, 0u);

    // Six strips, one per face direction (+x, -x, +y, -y, +z, -z), each sampled at a chosen level.
    gpu::Blob* vs = Compile(gpu_test::kPositionVertexShader, "main", "vs_5_0");
    // Each strip is 11 pixels wide: column 27 gives 27 / 11 = 2, the +y face. The minimum keeps
    // columns from 66 on within the last face. The directions run along the axes and so hit the
    // middle of a face, and SampleLevel takes the level from the constant buffer instead of
    // working it out from the derivatives.
    gpu::Blob* ps = Compile(R"(
TextureCube sky : register(t0);
SamplerState pointSampler : register(s0);
cbuffer Level : register(b0) { float4 level; };
float4 main(float4 position : SV_POSITION) : SV_Target {
    uint face = min(uint(position.x) / 11, 5u);
    float3 direction = face == 0 ? float3(1, 0, 0) : face == 1 ? float3(-1, 0, 0) : face == 2 ? float3(0, 1, 0)
                     : face == 3 ? float3(0, -1, 0) : face == 4 ? float3(0, 0, 1) : float3(0, 0, -1);
    return float4(sky.SampleLevel(pointSampler, direction, level.x).rgb, 1.0);
}
)",
                            "main", "ps_5_0");
    ASSERT_NE(ps, nullptr);
    const gpu::InputElementDesc element{
        "POSITION", 0, gpu::Format::R32G32B32_Float, 0, 0, gpu::InputClassification::PerVertex, 0};
    gpu::InputLayout* layout = nullptr;
    ASSERT_EQ(m_device->CreateInputLayout(&element, 1, vs->GetBufferPointer(), vs->GetBufferSize(), &layout),
              gpu::kOk);
    m_owned.push_back(layout);
    m_context->IASetInputLayout(layout);
    m_context->VSSetShader(MakeVertexShader(vs));
    m_context->PSSetShader(MakePixelShader(ps));
    // One float4, of which the shader reads x. Constant buffers are sized in steps of 16 bytes.
    gpu::Buffer* level = MakeConstantBuffer(16);
    m_context->PSSetConstantBuffers(0, 1, &level);
    m_context->PSSetShaderResources(0, 1, &m_view);
    gpu::SamplerState* sampler = MakePointSampler();
    m_context->PSSetSamplers(0, 1, &sampler);
    // Two triangles in clip space that together cover the target, three floats per corner, which
    // makes the stride of 12 below.
    const float screen[] = {-1, 1, 0, 1, 1, 0, -1, -1, 0, 1, 1, 0, 1, -1, 0, -1, -1, 0};
    gpu::Buffer* quad = MakeVertexBuffer(screen, sizeof screen);
    const std::uint32_t stride = 12, offset = 0;
    m_context->IASetVertexBuffers(0, 1, &quad, &stride, &offset);
    m_context->IASetPrimitiveTopology(gpu::PrimitiveTopology::TriangleList);
    gpu::RasterizerDesc rasterizer;
    // Without culling, the quad is drawn whichever way its corners run.
    rasterizer.cullMode = gpu::CullMode::None;
    gpu::RasterizerState* noCull = nullptr;
    ASSERT_EQ(m_device->CreateRasterizerState(rasterizer, &noCull), gpu::kOk);
    m_owned.push_back(noCull);
    m_context->RSSetState(noCull);

    // The largest level, one in the middle with 2 x 2 blocks and the smallest of 1 x 1. Green
    // should read 0, 108 and 216.
    for (std::uint32_t mip : {0u, 3u, 6u}) {
        const float levelValue[4] = {static_cast<float>(mip), 0, 0, 0};
        Write(level, levelValue, sizeof levelValue);
        Clear();
        m_context->Draw(6, 0);
        const gpu::Image image = Present();
        for (std::uint32_t face = 0; face < 6; ++face) {
            // The middle column of a strip: 5, 16, 27 and so on up to 60, away from the borders
            // between faces.
            const auto pixel = Pixel(image, face * 11 + 5, 32);
            // Red tells the faces apart and green the levels, so a swapped face or a wrong offset
            // shows up as a wrong colour. Exact values can be expected because the texels of a
            // level all have the same colour.
            EXPECT_EQ(pixel[0], 40 * face) << "face " << face << " level " << mip;
            EXPECT_EQ(pixel[1], 36 * mip) << "face " << face << " level " << mip;
            EXPECT_EQ(pixel[2], 200) << "face " << face << " level " << mip;
        }
    }
}

// A device that refuses the first texture it is asked for, as a device of a lower feature level
// refuses one too large for it, and records every texture asked for. Everything else goes to the real
// device.
class RefusingDevice final : public test_support::ForwardingDevice {
public:
    RefusingDevice(gpu::Device* device, gpu::FeatureLevel level) : ForwardingDevice(device), m_level(level) {}

    gpu::Result CreateTexture(const gpu::TextureDesc& desc, const gpu::SubresourceData* initialData,
                              gpu::Texture** texture) override {
        // Recorded before the decision, so the refused request is entry 0 and the retry entry 1.
        requests.push_back(desc);
        if (requests.size() == 1) {
            return gpu::kOutOfMemory;
        }
        // The first byte of the first record, which tells where in the file the loader began; -1
        // if the texture came without data.
        firstTexel = initialData != nullptr ? *static_cast<const std::uint8_t*>(initialData[0].data) : -1;
        return ForwardingDevice::CreateTexture(desc, initialData, texture);
    }
    // The level under test instead of the real device's, since the loader takes its size limit for
    // the retry from it.
    gpu::FeatureLevel GetFeatureLevel() const override { return m_level; }

    std::vector<gpu::TextureDesc> requests;
    int firstTexel = -1;

private:
    gpu::FeatureLevel m_level;
};

// Cast from the numbers Direct3D gives to feature levels 9_1 and 9_3.
constexpr auto kLevel9_1 = static_cast<gpu::FeatureLevel>(0x9100);
constexpr auto kLevel9_3 = static_cast<gpu::FeatureLevel>(0x9300);

// After a refusal, one more try starts at the first level within the feature level's size limit, with
// the levels above it left out of every item.
TEST_F(DdsTextureTest, RetriesOnceWithinTheSizeLimitOfTheFeatureLevel) {
    // One byte per texel keeps the sizes easy to follow: the levels take 16384 * 4, 8192 * 2, 4096
    // * 1 bytes and so on down to 1.
    DdsFileFields wide = LegacyRgba(16384, 4, 15);
    wide.pixelFormatFlags = 0x20000; // luminance
    wide.rgbBitCount = 8;
    wide.masks[1] = wide.masks[2] = wide.masks[3] = 0;
    std::size_t wideBytes = 0;
    for (std::uint32_t level = 0; level < 15; ++level) {
        wideBytes += std::size_t{std::max(1u, 16384u >> level)} * std::max(1u, 4u >> level);
    }
    DdsFileFields cube = LegacyRgba(1024, 1024, 11);
    // The cube flag with the bits of all six faces; a cube with some of them missing would be
    // refused.
    cube.caps2 = 0x200 | 0xFE00;
    cube.pixelFormatFlags = 0x20000;
    cube.rgbBitCount = 8;
    cube.masks[1] = cube.masks[2] = cube.masks[3] = 0;
    std::size_t faceBytes = 0;
    for (std::uint32_t level = 0; level < 11; ++level) {
        // Levels of one face from 1024 x 1024 down to 1 x 1, 1398101 bytes. The file holds six
        // such runs.
        faceBytes += std::size_t{1024u >> level} * (1024u >> level);
    }
    // 2048 x 1 x 1 in an 8-bit format, so a level takes as many bytes as it is wide: 4095 for all
    // twelve.
    DdsFileFields volume = Dx10(61, 4, 2048, 1, 12);
    volume.flags |= 0x800000;
    volume.depth = 1;
    std::size_t volumeBytes = 0;
    for (std::uint32_t level = 0; level < 12; ++level) {
        volumeBytes += 2048u >> level;
    }
    MountFiles({{"dat/wide.dds", BuildDdsFile(wide, wideBytes)},
                {"dat/cube.dds", BuildDdsFile(cube, 6 * faceBytes)},
                {"dat/volume.dds", BuildDdsFile(volume, volumeBytes)},
                {"dat/oneLevel.dds", BuildDdsFile(LegacyRgba(4, 4, 1), 64)}});
    // The limit depends on the kind of texture as well as on the feature level: at 9_3 the 1024
    // cube is kept whole, while the volume drops to 256. Where nothing needs to be skipped, the
    // retry asks for the full size once more.
    const struct {
        const char16_t* path;
        gpu::FeatureLevel level;
        std::uint32_t width; // of the texture made on the second try
        std::uint32_t mips;
        std::size_t skippedBytes; // before its first level
    } cases[] = {
        {u"dat/wide.dds", gpu::FeatureLevel::Level11_0, 8192, 14, 16384 * 4},
        {u"dat/wide.dds", kLevel9_3, 4096, 13, 16384 * 4 + 8192 * 2},
        {u"dat/wide.dds", kLevel9_1, 2048, 12, 16384 * 4 + 8192 * 2 + 4096},
        {u"dat/cube.dds", kLevel9_1, 512, 10, 1024 * 1024},
        {u"dat/cube.dds", kLevel9_3, 1024, 11, 0},
        {u"dat/volume.dds", gpu::FeatureLevel::Level11_0, 2048, 12, 0},
        {u"dat/volume.dds", kLevel9_3, 256, 9, 2048 + 1024 + 512},
    };
    for (const auto& c : cases) {
        const std::string name = std::string(c.path, c.path + 15) + " at " + std::to_string(int(c.level));
        // A new wrapper for each case, because it refuses just the first texture in its lifetime.
        auto* device = new RefusingDevice(m_device, c.level);
        gpu::SafeRelease(m_view);
        ASSERT_EQ(LoadDdsTexture(device, c.path, &m_view), gpu::kOk) << name;
        // The refusal and one retry, no more.
        ASSERT_EQ(device->requests.size(), 2u) << name;
        EXPECT_EQ(device->requests[1].width, c.width) << name;
        EXPECT_EQ(device->requests[1].mipLevels, c.mips) << name;
        EXPECT_EQ(m_view->GetDesc().mipLevels, c.mips) << name;
        // The builder's data repeats every 251 bytes, so the first byte gives away the offset:
        // 65536 % 251 = 25 and 81920 % 251 = 94. A period of 256 would be no use, as all the
        // offsets in the table are multiples of it.
        EXPECT_EQ(device->firstTexel, static_cast<int>(c.skippedBytes % 251)) << name;
        // The view came from the real device, so m_view stays usable after the wrapper is let go.
        device->Release();
    }

    // With one level there is nothing to leave out: the device's own code comes back.
    auto* device = new RefusingDevice(m_device, kLevel9_1);
    gpu::SafeRelease(m_view);
    EXPECT_EQ(LoadDdsTexture(device, u"dat/oneLevel.dds", &m_view), gpu::kOutOfMemory);
    // One request: with a single level the loader does not try again.
    EXPECT_EQ(device->requests.size(), 1u);
    EXPECT_EQ(m_view, nullptr);
    device->Release();
}

// Every kind of texture gets the view of its kind over all its items and levels.
TEST_F(DdsTextureTest, MakesTheViewOfEachTextureKind) {
    DdsFileFields volume = Dx10(28, 4, 4, 4, 3);
    volume.flags |= 0x800000;
    volume.depth = 4;
    DdsFileFields legacyVolume = LegacyRgba(4, 2, 2);
    // There is no DX10 header to name the dimension here, so the depth flag is what makes this
    // file a volume. Its levels have 4 * 2 * 2 = 16 and 2 * 1 * 1 = 2 texels.
    legacyVolume.flags |= 0x800000;
    legacyVolume.depth = 2;
    DdsFileFields legacyCube = LegacyRgba(4, 4, 3);
    legacyCube.caps2 = 0x200 | 0xFE00;
    // The sizes match the data each file needs. For the cube array that is 12 faces of 8 x 8 BC7,
    // with 4 + 1 + 1 + 1 blocks of 16 bytes for four levels.
    MountFiles({
        {"dat/1d.dds", BuildDdsFile(Dx10(28, 2, 4, 1, 3), 4 * (4 + 2 + 1))},
        {"dat/1dArray.dds", BuildDdsFile(Dx10(28, 2, 4, 1, 3, 5), 5 * 4 * (4 + 2 + 1))},
        {"dat/2d.dds", BuildDdsFile(LegacyRgba(8, 4, 0), 8 * 4 * 4)},
        {"dat/2dArray.dds", BuildDdsFile(Dx10(71, 3, 8, 8, 2, 3), 3 * (32 + 8))},
        {"dat/cube.dds", BuildDdsFile(legacyCube, 6 * 4 * (16 + 4 + 1))},
        {"dat/cubeArray.dds", BuildDdsFile(Dx10(98, 3, 8, 8, 4, 2, 4), 12 * 16 * (4 + 1 + 1 + 1))},
        {"dat/3d.dds", BuildDdsFile(volume, 4 * (64 + 8 + 1))},
        {"dat/legacy3d.dds", BuildDdsFile(legacyVolume, 4 * (16 + 2))},
    });
    const struct {
        const char16_t* path;
        gpu::ViewDimension view;
        std::uint32_t viewArraySize; // items, cubes for cube arrays
        gpu::TextureDimension dimension;
        // As the texture describes itself: arraySize counts faces for cubes, so the array of 2
        // cubes has 12 here and 2 in viewArraySize.
        std::uint32_t width, height, depth, mips, arraySize;
        bool cube;
        // WebGL 2 has no 1D textures and no cube-map arrays: there these may be refused as unsupported.
        bool beyondWebGl = false;
    } cases[] = {
        {u"dat/1d.dds", gpu::ViewDimension::Texture1D, 1, gpu::TextureDimension::Texture1D, 4, 1, 1, 3, 1,
         false, true},
        {u"dat/1dArray.dds", gpu::ViewDimension::Texture1DArray, 5, gpu::TextureDimension::Texture1D, 4, 1, 1,
         3, 5, false, true},
        {u"dat/2d.dds", gpu::ViewDimension::Texture2D, 1, gpu::TextureDimension::Texture2D, 8, 4, 1, 1, 1,
         false},
        {u"dat/2dArray.dds", gpu::ViewDimension::Texture2DArray, 3, gpu::TextureDimension::Texture2D, 8, 8, 1,
         2, 3, false},
        {u"dat/cube.dds", gpu::ViewDimension::TextureCube, 1, gpu::TextureDimension::Texture2D, 4, 4, 1, 3, 6,
         true},
        {u"dat/cubeArray.dds", gpu::ViewDimension::TextureCubeArray, 2, gpu::TextureDimension::Texture2D, 8,
         8, 1, 4, 12, true, true},
        {u"dat/3d.dds", gpu::ViewDimension::Texture3D, 1, gpu::TextureDimension::Texture3D, 4, 4, 4, 3, 1,
         false},
        {u"dat/legacy3d.dds", gpu::ViewDimension::Texture3D, 1, gpu::TextureDimension::Texture3D, 4, 2, 2, 2,
         1, false},
    };
    for (const auto& c : cases) {
        const std::string name(c.path, c.path + std::char_traits<char16_t>::length(c.path));
        const gpu::Result loaded = Load(c.path);
#ifdef __EMSCRIPTEN__
        // Only this one result excuses a case, and the slot must still be empty; another failure
        // goes on to the assertion below.
        if (c.beyondWebGl && loaded == gpu::kNotSupported) {
            EXPECT_EQ(m_view, nullptr) << name;
            continue;
        }
#endif
        ASSERT_EQ(loaded, gpu::kOk) << name;
        const gpu::ShaderResourceViewDesc view = m_view->GetDesc();
        EXPECT_EQ(view.viewDimension, c.view) << name;
        EXPECT_EQ(view.mipLevels, c.mips) << name;
        // The array range is compared for array views only, because the other four kinds have no
        // range of items to describe.
        if (c.view != gpu::ViewDimension::Texture1D && c.view != gpu::ViewDimension::Texture2D &&
            c.view != gpu::ViewDimension::Texture3D && c.view != gpu::ViewDimension::TextureCube) {
            EXPECT_EQ(view.arraySize, c.viewArraySize) << name;
            EXPECT_EQ(view.firstArraySlice, 0u) << name;
        }
        const gpu::TextureDesc texture = ViewedTexture();
        EXPECT_EQ(texture.dimension, c.dimension) << name;
        EXPECT_EQ(texture.width, c.width) << name;
        EXPECT_EQ(texture.height, c.height) << name;
        EXPECT_EQ(texture.depth, c.depth) << name;
        EXPECT_EQ(texture.mipLevels, c.mips) << name;
        EXPECT_EQ(texture.arraySize, c.arraySize) << name;
        EXPECT_EQ((texture.miscFlags & gpu::kMiscTextureCube) != 0, c.cube) << name;
        // Compared as a whole, so an additional bind flag would fail the test too.
        EXPECT_EQ(texture.bindFlags, std::uint32_t{gpu::kBindShaderResource}) << name;
        EXPECT_EQ(texture.usage, gpu::Usage::Default) << name;
    }
}

} // namespace
