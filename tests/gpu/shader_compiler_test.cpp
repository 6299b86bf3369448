/*
 * Compiles small HLSL sources and checks the result code, the error text and the data reflected
 * from the shader. CompileText copies the compiler's two output blobs into plain values, so a test
 * that goes through it has nothing to release; the test on files calls the compiler directly and
 * releases the blobs itself. The shader in a Compiled is deserialised from the returned code, so
 * checks on slots and inputs cover the byte format as well. The last test serialises such a shader
 * again and reads it back at shorter lengths.
 */
#include "gpu/shader_bytecode.h"
#include "gpu/shader_compiler.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>

namespace {

struct Compiled {
    // A negative result means failure, the convention the tests check with EXPECT_LT(result, 0).
    gpu::Result result = gpu::kOk;
    std::string errors;
    // Empty when the compiler returned no code, and also when the code it returned could not be
    // deserialised.
    std::optional<gpu::bytecode::Shader> shader;
};

Compiled CompileText(const std::string& source, const char* profile, const char* entry = "main",
             const char* name = "Unit") {
    Compiled compiled;
    gpu::Blob* code = nullptr;
    gpu::Blob* errors = nullptr;
    compiled.result = gpu::CompileShader(source, name, entry, profile, &code, &errors);
    if (errors != nullptr) {
        // The text is taken by pointer and size, so it needs no terminating zero, and it is copied
        // because Release may free the buffer.
        compiled.errors.assign(static_cast<const char*>(errors->GetBufferPointer()), errors->GetBufferSize());
        errors->Release();
    }
    if (code != nullptr) {
        compiled.shader = gpu::bytecode::Deserialize(code->GetBufferPointer(), code->GetBufferSize());
        code->Release();
    }
    return compiled;
}

TEST(ShaderCompiler, FailuresReturnTheCompilersTextAndNoCode) {
    struct Case {
        const char* what;
        std::string source;
        const char* profile;
        const char* entry;
        std::string expectedText;
    };
    // In the fifth case HLSL packs b right behind a, at byte 4, while std140 aligns a float2 to 8
    // bytes; both members are read, so the mismatch counts. In the last, b14 lies one past b13,
    // the highest constant buffer register Direct3D 11 offers a stage.
    const Case cases[] = {
        {"undeclared name", "float4 main() : SV_Target\n{\n    return missingThing;\n}\n", "ps_5_0", "main",
         "Unit(3): error: 'missingThing'"},
        {"syntax error", "float4 main( : SV_Target { return 0; }", "ps_4_0", "main", "Unit(1): error:"},
        {"missing entry point", "float4 main() : SV_Target { return 0; }", "ps_5_0", "Other", "Unit: error: entry point 'Other' not found"},
        {"unknown profile", "float4 main() : SV_Target { return 0; }", "gs_5_0", "main",
         "unsupported profile 'gs_5_0'"},
        {"float2 straddling HLSL packing",
         "cbuffer Packed : register(b0) { float a; float2 b; };\nfloat4 main() : SV_Target { return float4(a, b, 1); }",
         "ps_5_0", "main", "constant buffer 'Packed': 'b' is packed at byte 4"},
        {"register out of range",
         "cbuffer Far : register(b14) { float4 c; };\nfloat4 main() : SV_Target { return c; }", "ps_5_0", "main",
         "register b14"},
    };
    for (const Case& c : cases) {
        const Compiled compiled = CompileText(c.source, c.profile, c.entry);
        EXPECT_LT(compiled.result, 0) << c.what;
        EXPECT_FALSE(compiled.shader.has_value()) << c.what;
        // A substring is enough, so the rest of the compiler's wording may change. "Unit" in the
        // expected texts is CompileText's default name, and the number in brackets is the source
        // line.
        EXPECT_NE(compiled.errors.find(c.expectedText), std::string::npos) << c.what << ": " << compiled.errors;
    }
}

TEST(ShaderCompiler, ReflectionNamesSlotsPairsAndInputs) {
    const char* vertex = R"(
cbuffer MatrixBuffer : register(b0) { matrix worldMatrix; matrix viewMatrix; matrix projectionMatrix; };
cbuffer CameraBuffer : register(b1) { float3 cameraPosition; float padding; };
struct VertexInputType { float4 position : POSITION; float2 tex : TEXCOORD0; float3 normal : NORMAL; };
struct PixelInputType { float4 position : SV_POSITION; float2 tex : TEXCOORD0; float3 normal : NORMAL; float3 viewDirection : TEXCOORD1; };
PixelInputType LightVertexShader(VertexInputType input)
{
    PixelInputType output;
    input.position.w = 1.0f;
    output.position = mul(mul(mul(input.position, worldMatrix), viewMatrix), projectionMatrix);
    output.tex = input.tex;
    output.normal = normalize(mul(input.normal, (float3x3)worldMatrix));
    output.viewDirection = normalize(cameraPosition - mul(input.position, worldMatrix).xyz);
    return output;
}
)";
    const Compiled vs = CompileText(vertex, "vs_5_0", "LightVertexShader");
    ASSERT_EQ(vs.result, gpu::kOk) << vs.errors;
    ASSERT_TRUE(vs.shader.has_value());
    ASSERT_EQ(vs.shader->constantBuffers.size(), 2u);
    EXPECT_EQ(vs.shader->constantBuffers[0].slot, 0u);
    // Three 4x4 float matrices of 64 bytes each: 3 * 64 = 192.
    EXPECT_EQ(vs.shader->constantBuffers[0].size, 192u);
    EXPECT_EQ(vs.shader->constantBuffers[1].slot, 1u);
    ASSERT_EQ(vs.shader->inputs.size(), 3u);
    // The name comes without its index, so TEXCOORD0 in the source is reported as TEXCOORD. Inputs
    // keep the order of the struct's members.
    EXPECT_EQ(vs.shader->inputs[1].semanticName, "TEXCOORD");
    EXPECT_EQ(vs.shader->inputs[2].semanticName, "NORMAL");
    EXPECT_EQ(vs.shader->inputs[2].components, 3u);

    const char* pixel = R"(
Texture2D first : register(t2);
Texture2D second : register(t0);
SamplerState wrap : register(s1);
SamplerState clamp : register(s0);
float4 main(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_Target
{
    return first.Sample(wrap, uv) + first.Sample(clamp, uv) + second.Sample(clamp, uv);
}
)";
    const Compiled ps = CompileText(pixel, "ps_4_0");
    ASSERT_EQ(ps.result, gpu::kOk) << ps.errors;
    std::vector<std::pair<std::uint32_t, std::int32_t>> pairs;
    for (const auto& pair : ps.shader->textureSamplers) {
        pairs.emplace_back(pair.textureSlot, pair.samplerSlot);
    }
    // Sorting makes the comparison independent of the order in which the pairs are reflected.
    std::sort(pairs.begin(), pairs.end());
    // Texture t2 is sampled through s1 and s0, and t0 through s0 only. That makes three pairs from
    // two textures, so a texture may appear more than once.
    EXPECT_EQ(pairs, (std::vector<std::pair<std::uint32_t, std::int32_t>>{{0, 0}, {2, 0}, {2, 1}}));
}

// Padding the shader never reads does not count against the layout: the overlay's buffer holds
// an opacity and three floats of padding right behind it.
TEST(ShaderCompiler, UnreadPaddingIsNotRefused) {
    const Compiled compiled = CompileText(
        "cbuffer ConstantBuffer : register(b0) { float alpha; float3 padding; };\n"
        "float4 main() : SV_Target { return float4(0, 0, 0, alpha); }",
        "ps_4_0");
    EXPECT_EQ(compiled.result, gpu::kOk) << compiled.errors;
}

TEST(ShaderCompiler, FilesAreCompiledWithTheirIncludesAndNamedInErrors) {
    testing_support::ScopedWorkingDirectory dir;
    {
        // Each stream is a temporary that closes at the end of its statement, so the text is on
        // disk before the compiler opens the file.
        std::ofstream("colour.hlsli") << "float4 Colour() { return float4(1, 0, 0, 1); }\n";
        std::ofstream("good.ps") << "#include \"colour.hlsli\"\nfloat4 main() : SV_Target { return Colour(); }\n";
        std::ofstream("bad.ps") << "float4 main() : SV_Target\n{\n    return nothing;\n}\n";
    }
    gpu::Blob* code = nullptr;
    gpu::Blob* errors = nullptr;
    EXPECT_EQ(gpu::CompileShaderFromFile("good.ps", "main", "ps_5_0", &code, &errors), gpu::kOk);
    EXPECT_NE(code, nullptr);
    // The same two variables receive the next call's blobs, so the ones from this call are
    // released first.
    gpu::SafeRelease(code);
    gpu::SafeRelease(errors);
    EXPECT_LT(gpu::CompileShaderFromFile("bad.ps", "main", "ps_5_0", &code, &errors), 0);
    ASSERT_NE(errors, nullptr);
    const std::string text(static_cast<const char*>(errors->GetBufferPointer()), errors->GetBufferSize());
    // The undeclared name stands on the third line of bad.ps, and the file's own name takes the
    // place that "Unit" has for source passed as text.
    EXPECT_NE(text.find("bad.ps(3): error:"), std::string::npos) << text;
    gpu::SafeRelease(errors);
    EXPECT_LT(gpu::CompileShaderFromFile("missing.ps", "main", "ps_5_0", &code, &errors), 0);
    ASSERT_NE(errors, nullptr);
    gpu::SafeRelease(errors);
    // Null out pointers are allowed.
    EXPECT_LT(gpu::CompileShaderFromFile("bad.ps", "main", "ps_5_0", nullptr, nullptr), 0);
}

TEST(ShaderByteCode, DamagedCodeIsRefused) {
    const Compiled compiled = CompileText("float4 main() : SV_Target { return 1; }", "ps_5_0");
    ASSERT_TRUE(compiled.shader.has_value());
    const std::vector<std::uint8_t> bytes = gpu::bytecode::Serialize(*compiled.shader);
    // Lengths 0, 7, 14 and so on, always below the full size, so each one is a truncated shader.
    for (std::size_t cut = 0; cut < bytes.size(); cut += 7) {
        EXPECT_FALSE(gpu::bytecode::Deserialize(bytes.data(), cut).has_value()) << cut;
    }
    // The uncut bytes must still be accepted; otherwise the refusals above could come from bytes
    // that were never valid.
    EXPECT_TRUE(gpu::bytecode::Deserialize(bytes.data(), bytes.size()).has_value());
    EXPECT_FALSE(gpu::bytecode::Deserialize(nullptr, 0).has_value());
}

} // namespace
