/*
 * Draws textured geometry into an off-screen target and reads pixels back to check texture
 * addressing, filtering, level selection, mip generation and cube faces, then checks which formats
 * can be created at all. A drawing test sets a pipeline, binds a view and a sampler, clears, draws
 * and calls Present, whose image Pixel reads. State set on the context stays for later draws, so
 * the loops change only what differs between cases. Helpers put the objects they create in
 * m_owned, and the tests use the returned pointers without releasing them.
 */
#include "support/headless_fixture.h"

#include <cfloat>

namespace gpu_test {
namespace {

using Rgba = std::array<std::uint8_t, 4>;

// Positions are passed through as clip coordinates with w = 1, so the texture coordinates
// interpolate linearly across the target.
const char* const kTexturedVertexShader = R"(
struct VSInput { float3 position : POSITION; float2 uv : TEXCOORD0; };
struct VSOutput { float4 position : SV_POSITION; float2 uv : TEXCOORD0; };
VSOutput main(VSInput input)
{
    VSOutput output;
    output.position = float4(input.position, 1.0);
    output.uv = input.uv;
    return output;
}
)";

// Sample picks the mip level from how fast uv changes between neighbouring pixels, so the range
// given to DrawQuad decides the level that is read.
const char* const kSamplingPixelShader = R"(
Texture2D shaderTexture : register(t0);
SamplerState sampleType : register(s0);
struct PSInput { float4 position : SV_POSITION; float2 uv : TEXCOORD0; };
float4 main(PSInput input) : SV_Target { return shaderTexture.Sample(sampleType, input.uv); }
)";

// Level 20 lies beyond each chain used here and is clamped to the last existing level, so the
// shader reads the smallest one without knowing how many there are.
const char* const kSmallestLevelPixelShader = R"(
Texture2D shaderTexture : register(t0);
SamplerState sampleType : register(s0);
struct PSInput { float4 position : SV_POSITION; float2 uv : TEXCOORD0; };
float4 main(PSInput input) : SV_Target { return shaderTexture.SampleLevel(sampleType, input.uv, 20.0); }
)";

// Helpers shared by the tests below. Those that return a pointer use EXPECT and hand back null on
// failure, because the ASSERT macros compile only in functions returning void.
class Sampling : public HeadlessTest {
protected:
    // Binds the textured pipeline with `pixelShader`.
    void UseTexturedPipeline(const char* pixelShader) {
        gpu::Blob* vs = Compile(kTexturedVertexShader, "main", "vs_5_0");
        gpu::Blob* ps = Compile(pixelShader, "main", "ps_5_0");
        ASSERT_TRUE(vs != nullptr && ps != nullptr);
        m_context->VSSetShader(MakeVertexShader(vs));
        m_context->PSSetShader(MakePixelShader(ps));
        // The position takes 12 bytes, so the texture coordinate starts at byte 12; DrawQuad must
        // lay out its vertices the same way.
        const gpu::InputElementDesc elements[] = {
            {"POSITION", 0, gpu::Format::R32G32B32_Float, 0, 0, gpu::InputClassification::PerVertex, 0},
            {"TEXCOORD", 0, gpu::Format::R32G32_Float, 0, 12, gpu::InputClassification::PerVertex, 0},
        };
        gpu::InputLayout* layout = nullptr;
        // The vertex shader's byte code is passed in so that the elements can be matched against
        // the inputs it declares.
        ASSERT_EQ(m_device->CreateInputLayout(elements, 2, vs->GetBufferPointer(), vs->GetBufferSize(), &layout),
                  gpu::kOk);
        m_owned.push_back(layout);
        m_context->IASetInputLayout(layout);
        m_context->IASetPrimitiveTopology(gpu::PrimitiveTopology::TriangleStrip);
    }

    // A full-target quad whose texture coordinates run from (u0, v0) at the top left to (u1, v1)
    // at the bottom right.
    void DrawQuad(float u0, float v0, float u1, float v1) {
        // Strip order is bottom left, top left, bottom right, top right, giving two triangles from
        // four vertices. Clip space y points up while v grows downwards, so the vertices at y = -1
        // carry v1 and those at y = 1 carry v0.
        const float vertices[] = {-1, -1, 0.5f, u0, v1, -1, 1, 0.5f, u0, v0, 1, -1, 0.5f, u1, v1, 1, 1, 0.5f, u1, v0};
        gpu::Buffer* buffer = MakeVertexBuffer(vertices, sizeof vertices);
        // Three position floats and two texture coordinate floats, 4 bytes each.
        const std::uint32_t stride = 20;
        const std::uint32_t offset = 0;
        m_context->IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
        m_context->Draw(4, 0);
    }

    // Creates a texture and a default view covering it. `data` holds one entry per subresource, or
    // is null when the caller fills the texture later.
    gpu::ShaderResourceView* MakeTexture(const gpu::TextureDesc& desc, const gpu::SubresourceData* data) {
        gpu::Texture* texture = nullptr;
        EXPECT_EQ(m_device->CreateTexture(desc, data, &texture), gpu::kOk);
        if (texture == nullptr) {
            return nullptr;
        }
        gpu::ShaderResourceView* view = nullptr;
        EXPECT_EQ(m_device->CreateShaderResourceView(texture, nullptr, &view), gpu::kOk);
        // The view holds its own reference to the texture, so the local one can go whether or not
        // the view was created; the mip test later gets the texture back through GetResource.
        texture->Release();
        if (view != nullptr) {
            m_owned.push_back(view);
        }
        return view;
    }

    // Uses one address mode for all three axes. `maxLod` caps the level a shader can reach:
    // FLT_MAX leaves the whole chain open and 0 pins sampling to the top level.
    gpu::SamplerState* MakeSampler(gpu::Filter filter, gpu::AddressMode address, float maxLod) {
        gpu::SamplerDesc desc;
        desc.filter = filter;
        desc.addressU = desc.addressV = desc.addressW = address;
        desc.maxLod = maxLod;
        desc.comparisonFunc = gpu::Comparison::Always;
        gpu::SamplerState* sampler = nullptr;
        EXPECT_EQ(m_device->CreateSamplerState(desc, &sampler), gpu::kOk);
        if (sampler != nullptr) {
            m_owned.push_back(sampler);
        }
        return sampler;
    }

    // Slot 0 corresponds to registers t0 and s0, which the pixel shaders of these tests declare.
    void Bind(gpu::ShaderResourceView* view, gpu::SamplerState* sampler) {
        m_context->PSSetShaderResources(0, 1, &view);
        m_context->PSSetSamplers(0, 1, &sampler);
    }
};

// Compares channel by channel with an inclusive limit: with tolerance 2 an expected 128 accepts
// 126 to 130, which covers either rounding of 127.5.
bool Near(const Rgba& a, const Rgba& b, int tolerance) {
    for (int i = 0; i < 4; ++i) {
        if (std::abs(int(a[i]) - int(b[i])) > tolerance) {
            return false;
        }
    }
    return true;
}

TEST_F(Sampling, AddressingFilteringAndLodLimitFollowTheSampler) {
    // 2 x 1 texels: red, green; three levels below a 4 x 4 red level for the LOD cases.
    const std::uint32_t redGreen[2] = {0xFF0000FFu, 0xFF00FF00u};
    gpu::TextureDesc pair;
    pair.width = 2;
    pair.height = 1;
    pair.format = gpu::Format::R8G8B8A8_UNorm;
    pair.bindFlags = gpu::kBindShaderResource;
    // One row of two 4-byte texels is 8 bytes. On a little-endian machine 0xFF0000FF is stored as
    // FF 00 00 FF, which is opaque red in RGBA order.
    const gpu::SubresourceData pairData{redGreen, 8, 8};
    gpu::ShaderResourceView* twoTexels = MakeTexture(pair, &pairData);

    // Each level has its own colour, so the colour read back tells which level was sampled: red
    // for 4 x 4, green for 2 x 2, blue for 1 x 1.
    std::vector<std::uint32_t> red(16, 0xFF0000FFu), green(4, 0xFF00FF00u), blue(1, 0xFFFF0000u);
    gpu::TextureDesc chain;
    chain.width = 4;
    chain.height = 4;
    chain.mipLevels = 3;
    chain.format = gpu::Format::R8G8B8A8_UNorm;
    chain.bindFlags = gpu::kBindShaderResource;
    // Row pitches are the level's width times 4 bytes (16, 8, 4), and slice pitches are that times
    // its height (64, 16, 4).
    const gpu::SubresourceData chainData[3] = {{red.data(), 16, 64}, {green.data(), 8, 16}, {blue.data(), 4, 4}};
    gpu::ShaderResourceView* levels = MakeTexture(chain, chainData);

    UseTexturedPipeline(kSamplingPixelShader);
    struct Case {
        const char* name;
        gpu::ShaderResourceView* view;
        gpu::Filter filter;
        gpu::AddressMode address;
        // Coordinates 0 to 64 spread 256 texels of the 4 x 4 texture over the target. If that is
        // 64 pixels wide, each pixel steps 4 texels, so the level is log2(4) = 2, the blue one. A
        // limit of 0 forces the red level for the same coordinates.
        float maxLod;
        float u0, u1; // texture coordinates across the target (v follows u)
        Rgba expected;
        int tolerance;
    };
    // The two texel centres lie at u = 0.25 and 0.75. Wrapping takes 1.25 to 0.25 (red) and -0.25
    // to 0.75 (green), while clamping takes them to the right edge (green) and the left edge
    // (red). At 0.5 linear filtering mixes both halves equally; at 0.55 point filtering computes
    // 0.55 * 2 = 1.1 and picks texel 1, green.
    const Case cases[] = {
        {"wrap past 1", twoTexels, gpu::Filter::MinMagMipPoint, gpu::AddressMode::Wrap, FLT_MAX, 1.25f, 1.25f,
         {255, 0, 0, 255}, 0},
        {"clamp past 1", twoTexels, gpu::Filter::MinMagMipPoint, gpu::AddressMode::Clamp, FLT_MAX, 1.25f, 1.25f,
         {0, 255, 0, 255}, 0},
        {"wrap below 0", twoTexels, gpu::Filter::MinMagMipPoint, gpu::AddressMode::Wrap, FLT_MAX, -0.25f, -0.25f,
         {0, 255, 0, 255}, 0},
        {"clamp below 0", twoTexels, gpu::Filter::MinMagMipPoint, gpu::AddressMode::Clamp, FLT_MAX, -0.25f, -0.25f,
         {255, 0, 0, 255}, 0},
        {"linear between texels", twoTexels, gpu::Filter::MinMagMipLinear, gpu::AddressMode::Clamp, FLT_MAX, 0.5f,
         0.5f, {128, 128, 0, 255}, 2},
        {"point between texels", twoTexels, gpu::Filter::MinMagMipPoint, gpu::AddressMode::Clamp, FLT_MAX, 0.55f,
         0.55f, {0, 255, 0, 255}, 0},
        {"minified, all levels", levels, gpu::Filter::MinMagMipPoint, gpu::AddressMode::Wrap, FLT_MAX, 0.0f, 64.0f,
         {0, 0, 255, 255}, 0},
        {"minified, maximum LOD 0", levels, gpu::Filter::MinMagMipLinear, gpu::AddressMode::Wrap, 0.0f, 0.0f, 64.0f,
         {255, 0, 0, 255}, 0},
    };
    for (const Case& c : cases) {
        Bind(c.view, MakeSampler(c.filter, c.address, c.maxLod));
        Clear();
        // When u0 equals u1 the whole quad samples a single point, so there is no change between
        // pixels and level 0 is used.
        DrawQuad(c.u0, c.u0, c.u1, c.u1);
        const gpu::Image image = Present();
        EXPECT_TRUE(Near(Pixel(image, 33, 33), c.expected, c.tolerance))
            << c.name << ": got " << int(Pixel(image, 33, 33)[0]) << ", " << int(Pixel(image, 33, 33)[1]) << ", "
            << int(Pixel(image, 33, 33)[2]);
    }
}

// An RGBA8 texture of a size that is not a power of two, filled by a subresource update with
// rows top first, its smaller levels made by mip generation.
TEST_F(Sampling, UploadedNonPowerOfTwoTextureGetsItsMips) {
    const std::uint32_t width = 6;
    const std::uint32_t height = 3;
    std::vector<std::uint32_t> texels(width * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            // Neighbours differ in both directions, so a wrong row pitch or a shifted texel
            // changes the colours checked below.
            texels[y * width + x] = ((x + y) % 2 == 0) ? 0xFFFFFFFFu : 0xFF000000u;
        }
    }
    // Without this mark a vertical flip would go unnoticed in the corner, since texel (0, 2) is
    // white just as (0, 0) would be.
    texels[0] = 0xFF0000FFu; // top-left texel red
    gpu::TextureDesc desc;
    desc.width = width;
    desc.height = height;
    // Zero asks for the full chain. Halving and rounding down gives 6 x 3, 3 x 1 and 1 x 1, the
    // three levels expected below.
    desc.mipLevels = 0;
    desc.format = gpu::Format::R8G8B8A8_UNorm;
    // As in Direct3D 11, generating mips needs a texture that can be bound both as a shader
    // resource and as a render target.
    desc.bindFlags = gpu::kBindShaderResource | gpu::kBindRenderTarget;
    desc.miscFlags = gpu::kMiscGenerateMips;
    gpu::ShaderResourceView* view = MakeTexture(desc, nullptr);
    ASSERT_NE(view, nullptr);
    gpu::Resource* texture = nullptr;
    // GetResource hands out a reference of its own, which is released after the upload. The cast
    // below holds because MakeTexture built the view on a Texture.
    view->GetResource(&texture);
    EXPECT_EQ(static_cast<gpu::Texture*>(texture)->GetDesc().mipLevels, 3u);
    // Fills level 0 only. The null box means the whole level, and a row is 6 * 4 = 24 bytes; the
    // smaller levels stay without content until GenerateMips.
    m_context->UpdateSubresource(texture, 0, nullptr, texels.data(), width * 4, 0);
    texture->Release();
    gpu::SamplerState* point = MakeSampler(gpu::Filter::MinMagMipPoint, gpu::AddressMode::Clamp, FLT_MAX);

    UseTexturedPipeline(kSamplingPixelShader);
    Bind(view, point);
    Clear();
    // Each texel covers a sixth of the width and a third of the height. The checks look 2 pixels
    // inside texels (0, 0), (1, 0), (2, 0) and (0, 1), away from the edges where point sampling
    // switches.
    DrawQuad(0.0f, 0.0f, 1.0f, 1.0f);
    gpu::Image image = Present();
    EXPECT_EQ(Pixel(image, 2, 2), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(Pixel(image, 2 + kWidth / 6, 2), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(Pixel(image, 2 + 2 * kWidth / 6, 2), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(Pixel(image, 2, 2 + kHeight / 3), (Rgba{0, 0, 0, 255}));

    UseTexturedPipeline(kSmallestLevelPixelShader);
    Bind(view, point);
    // Must come after the upload, since it derives the smaller levels from level 0. Nothing is
    // bound again afterwards, so the draw also depends on the pipeline, view and sampler surviving
    // the generation.
    m_context->GenerateMips(view);
    Clear();
    DrawQuad(0.0f, 0.0f, 1.0f, 1.0f);
    image = Present();
    const Rgba smallest = Pixel(image, 32, 32);
    // The 1 x 1 level averages the pattern: neither black nor white (nor the empty level it was
    // before the generation).
    for (int channel = 0; channel < 3; ++channel) {
        // Of 18 texels 8 are white and one is red, so a plain average is about 128 in red and 113
        // in green and blue. The wide range leaves room for different downsampling filters.
        EXPECT_GT(smallest[channel], 60);
        EXPECT_LT(smallest[channel], 200);
    }
}

// One BC7 block of a single colour (mode 6, all indices 0, both end points the colour).
std::array<std::uint8_t, 16> SolidBc7Block(Rgba colour) {
    // Starts zeroed because `put` only ever sets bits; the index bits that are never written rely
    // on this.
    std::array<std::uint8_t, 16> block{};
    unsigned bit = 0;
    // Appends the low `bits` bits of `value`, least significant first, at the running position
    // `bit`. The order of the calls is therefore the layout of the block.
    auto put = [&](unsigned value, unsigned bits) {
        for (unsigned i = 0; i < bits; ++i, ++bit) {
            if ((value >> i) & 1u) {
                block[bit / 8] = static_cast<std::uint8_t>(block[bit / 8] | (1u << (bit % 8)));
            }
        }
    };
    // BC7 writes the mode as a run of zeros ended by a one: six zeros and then bit 6 set, which
    // makes the first byte 0x40 so far.
    put(1u << 6, 7); // mode 6
    for (int channel = 0; channel < 4; ++channel) {
        // Both end points of a channel are stored side by side, 7 bits each. For 255 this stores
        // 127, and the P-bit 1 restores 127 * 2 + 1 = 255; for 1 it stores 0, restored as 1.
        put(colour[channel] >> 1, 7);
        put(colour[channel] >> 1, 7);
    }
    // P-bits: the low bit of every channel is shared through them, so colours with even and odd
    // channels mixed are not exact; the test colours keep every channel's low bit equal.
    put(colour[0] & 1u, 1);
    put(colour[0] & 1u, 1);
    return block; // the remaining 63 index bits stay 0
}

TEST_F(Sampling, Bc7CubeMapShowsEachFaceInItsDirection) {
    // The dark channels are 1 rather than 0 so that all low bits are equal and SolidBc7Block
    // reproduces the colours exactly.
    const Rgba faceColours[6] = {{255, 1, 1, 255}, {1, 255, 1, 255},   {1, 1, 255, 255},
                                 {255, 255, 1, 255}, {1, 255, 255, 255}, {255, 1, 255, 255}};
    // 8 x 8 faces with two levels: four blocks at level 0, one at level 1.
    std::vector<std::array<std::uint8_t, 16>> blocks;
    std::vector<gpu::SubresourceData> data;
    // `data` keeps pointers into `blocks`, so the vector must not reallocate while it grows. Six
    // faces of five blocks fit exactly.
    blocks.reserve(6 * 5);
    for (const Rgba& colour : faceColours) {
        const std::size_t first = blocks.size();
        for (int i = 0; i < 5; ++i) {
            blocks.push_back(SolidBc7Block(colour));
        }
        // Subresources go face by face, and level by level within a face. Level 0 has 2 x 2 blocks
        // of 16 bytes, hence 32 bytes a row and 64 in total.
        data.push_back({blocks[first].data(), 32, 64});
        data.push_back({blocks[first + 4].data(), 16, 16});
    }
    gpu::TextureDesc desc;
    desc.width = 8;
    desc.height = 8;
    desc.mipLevels = 2;
    desc.arraySize = 6;
    desc.format = gpu::Format::BC7_UNorm;
    desc.bindFlags = gpu::kBindShaderResource;
    desc.miscFlags = gpu::kMiscTextureCube;
    gpu::ShaderResourceView* cube = MakeTexture(desc, data.data());
    ASSERT_NE(cube, nullptr);
    // MakeTexture passes no view description, so the cube dimension has to follow from the
    // texture's own flags.
    EXPECT_EQ(cube->GetDesc().viewDimension, gpu::ViewDimension::TextureCube);

    const char* cubeShader = R"(
TextureCube skyTexture : register(t0);
SamplerState skySampler : register(s0);
cbuffer Direction : register(b0) { float4 direction; };
float4 main(float4 position : SV_POSITION) : SV_Target { return skyTexture.Sample(skySampler, direction.xyz); }
)";
    // Comes before the cube shader is set, because this call installs a pixel shader of its own.
    UsePositionPipeline({0, 0, 0, 1});
    gpu::Blob* ps = Compile(cubeShader, "main", "ps_5_0");
    ASSERT_NE(ps, nullptr);
    m_context->PSSetShader(MakePixelShader(ps));
    Bind(cube, MakeSampler(gpu::Filter::MinMagMipLinear, gpu::AddressMode::Clamp, 0.0f));
    gpu::Buffer* direction = MakeConstantBuffer(16);
    m_context->PSSetConstantBuffers(0, 1, &direction);
    // The axis with the largest magnitude selects the face, here 1 against 0.1 and 0.2. The rows
    // follow the face order +x, -x, +y, -y, +z, -z, the same order as the colours.
    const float directions[6][4] = {{1, 0.1f, 0.2f, 0}, {-1, 0.1f, 0.2f, 0}, {0.1f, 1, 0.2f, 0},
                                    {0.1f, -1, 0.2f, 0}, {0.1f, 0.2f, 1, 0}, {0.1f, 0.2f, -1, 0}};
    const char* names[6] = {"+x", "-x", "+y", "-y", "+z", "-z"};
    for (int face = 0; face < 6; ++face) {
        Write(direction, directions[face], 16);
        Clear();
        // This triangle covers the upper left half of the target, which contains the pixel checked
        // below.
        DrawTriangles({-1, -1, 0.5f, -1, 1, 0.5f, 1, 1, 0.5f});
        const gpu::Image image = Present();
        EXPECT_EQ(Pixel(image, 5, 30), faceColours[face]) << names[face];
    }
}

// Every texture format the DDS reader can meet is created for real or refused as unsupported.
TEST_F(Sampling, TextureFormatsAreCreatedOrRefusedClearly) {
    struct Case {
        gpu::Format format;
        gpu::Result expected;
        // WebGL 2 has no channel swizzle, no BGRA-ordered packed formats, and 16-bit normalised
        // formats only with EXT_texture_norm16: there these may be refused as unsupported instead.
        bool beyondWebGl = false;
    };
    // Rows that leave out the third member must give the expected result on every platform.
    const Case cases[] = {
        {gpu::Format::R8G8B8A8_UNorm, gpu::kOk},     {gpu::Format::B8G8R8A8_UNorm, gpu::kOk},
        {gpu::Format::B8G8R8X8_UNorm, gpu::kOk, true},     {gpu::Format::R10G10B10A2_UNorm, gpu::kOk},
        {gpu::Format::R16G16_UNorm, gpu::kOk, true},       {gpu::Format::R32_Float, gpu::kOk},
        {gpu::Format::B5G5R5A1_UNorm, gpu::kOk, true},     {gpu::Format::B5G6R5_UNorm, gpu::kOk},
        {gpu::Format::B4G4R4A4_UNorm, gpu::kOk, true},     {gpu::Format::R8G8_UNorm, gpu::kOk},
        {gpu::Format::R16_UNorm, gpu::kOk, true},          {gpu::Format::R8_UNorm, gpu::kOk},
        {gpu::Format::A8_UNorm, gpu::kOk, true},           {gpu::Format::R8G8B8A8_SNorm, gpu::kOk},
        {gpu::Format::R16G16_SNorm, gpu::kOk, true},       {gpu::Format::R8G8_SNorm, gpu::kOk},
        {gpu::Format::R16G16B16A16_UNorm, gpu::kOk, true}, {gpu::Format::R16G16B16A16_SNorm, gpu::kOk, true},
        {gpu::Format::R16_Float, gpu::kOk},          {gpu::Format::R16G16_Float, gpu::kOk},
        {gpu::Format::R16G16B16A16_Float, gpu::kOk}, {gpu::Format::R32G32_Float, gpu::kOk},
        {gpu::Format::R32G32B32A32_Float, gpu::kOk}, {gpu::Format::R9G9B9E5_SharedExp, gpu::kOk},
        {gpu::Format::BC1_UNorm, gpu::kOk},          {gpu::Format::BC2_UNorm, gpu::kOk},
        {gpu::Format::BC3_UNorm, gpu::kOk},          {gpu::Format::BC4_UNorm, gpu::kOk},
        {gpu::Format::BC4_SNorm, gpu::kOk},          {gpu::Format::BC5_UNorm, gpu::kOk},
        {gpu::Format::BC5_SNorm, gpu::kOk},          {gpu::Format::BC6H_UF16, gpu::kOk},
        {gpu::Format::BC6H_SF16, gpu::kOk},          {gpu::Format::BC7_UNorm, gpu::kOk},
        {gpu::Format::BC7_UNorm_SRGB, gpu::kOk},     {gpu::Format::R8G8_B8G8_UNorm, gpu::kNotSupported},
        {gpu::Format::YUY2, gpu::kNotSupported},     {gpu::Format::NV12, gpu::kNotSupported},
        {gpu::Format::R1_UNorm, gpu::kNotSupported}, {gpu::Format::P8, gpu::kNotSupported},
        {gpu::Format::Unknown, gpu::kNotSupported},
    };
    // One buffer serves every subresource, as the contents are never read back. The largest need
    // is 8 rows of 8 texels at 16 bytes, 1024 of these 4096 bytes.
    std::vector<std::uint8_t> bytes(16 * 16 * 16, 0x40);
    for (const Case& c : cases) {
        const unsigned block = gpu::BlockBytes(c.format);
        const unsigned texel = gpu::TexelBytes(c.format);
        gpu::TextureDesc desc;
        desc.width = 8;
        desc.height = 8;
        desc.mipLevels = 4;
        desc.arraySize = 6;
        desc.miscFlags = gpu::kMiscTextureCube;
        desc.format = c.format;
        desc.bindFlags = gpu::kBindShaderResource;
        std::vector<gpu::SubresourceData> data;
        for (int face = 0; face < 6; ++face) {
            for (std::uint32_t level = 0; level < 4; ++level) {
                const std::uint32_t size = 8u >> level;
                // Block formats count rows of 4 x 4 blocks, rounded up: size 8 gives 2 blocks and
                // sizes 2 and 1 still give one. Otherwise the pitch is texels times bytes, kept at
                // 1 or more should TexelBytes yield 0.
                const std::uint32_t pitch = block != 0 ? std::max(1u, (size + 3) / 4) * block : std::max(1u, size * texel);
                data.push_back({bytes.data(), pitch, pitch * size});
            }
        }
        gpu::Texture* texture = nullptr;
        const gpu::Result result = m_device->CreateTexture(desc, data.data(), &texture);
#ifdef __EMSCRIPTEN__
        // Only marked formats may be refused here, and then no texture may come back. If a marked
        // format is created after all, it goes through the normal checks below.
        if (c.beyondWebGl && result == gpu::kNotSupported) {
            EXPECT_EQ(texture, nullptr) << "format " << static_cast<int>(c.format);
            continue;
        }
#endif
        EXPECT_EQ(result, c.expected) << "format " << static_cast<int>(c.format);
        if (texture != nullptr) {
            gpu::ShaderResourceView* view = nullptr;
            EXPECT_EQ(m_device->CreateShaderResourceView(texture, nullptr, &view), gpu::kOk)
                << "format " << static_cast<int>(c.format);
            gpu::SafeRelease(view);
        }
        gpu::SafeRelease(texture);
    }
}

} // namespace
} // namespace gpu_test
