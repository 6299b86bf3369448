// The HLSL compiler of the Windows build is the platform's own (D3DCompile, D3DCompileFromFile):
// its byte code goes straight to Direct3D, and its messages reach the caller as it wrote them.
#include "gpu/device.h"
#include "gpu/shader_compiler.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// The code blob is a reference that whoever receives the struct must release; the error text is
// already a copy and needs no cleanup.
struct Compiled {
    gpu::Result result = gpu::kOk;
    gpu::Blob* code = nullptr;
    std::string errors;
};

// Uses up the blob: the bytes are copied before the release, and the caller must not read it
// afterwards. A null blob, meaning no messages, gives an empty string.
std::string TextOf(gpu::Blob*& blob) {
    std::string text;
    if (blob != nullptr) {
        text.assign(static_cast<const char*>(blob->GetBufferPointer()), blob->GetBufferSize());
        gpu::SafeRelease(blob);
    }
    return text;
}

// Every source is compiled under the name "Unit", which the failure test then looks for in the
// messages. The error blob is turned into text here, so only the code is left for the caller to
// release.
Compiled CompileText(const std::string& source, const char* profile, const char* entry = "main",
                     std::uint32_t flags = 0) {
    Compiled compiled;
    gpu::Blob* errors = nullptr;
    compiled.result = gpu::CompileShader(source, "Unit", entry, profile, &compiled.code, &errors, flags);
    compiled.errors = TextOf(errors);
    return compiled;
}

TEST(PlatformShaderCompiler, FailuresGiveTheCompilersTextNamingTheSourceAndNoCode) {
    const struct {
        const char* what;
        std::string source;
        const char* profile;
        const char* entry;
        const char* expectedText;
    } cases[] = {
        {"undeclared name", "float4 main() : SV_Target\n{\n    return missingThing;\n}\n", "ps_5_0", "main", "missingThing"},
        {"syntax error", "float4 main( : SV_Target { return 0; }", "ps_4_0", "main", "Unit"},
        {"missing entry point", "float4 main() : SV_Target { return 0; }", "ps_5_0", "Other", "Other"},
        {"unknown profile", "float4 main() : SV_Target { return 0; }", "gs_5_0", "main", "unsupported profile 'gs_5_0'"},
    };
    for (const auto& c : cases) {
        Compiled compiled = CompileText(c.source, c.profile, c.entry);
        // Failing results are negative, as with a Windows HRESULT, so the check does not depend on
        // which error code the compiler chose.
        EXPECT_LT(compiled.result, 0) << c.what;
        EXPECT_EQ(compiled.code, nullptr) << c.what;
        EXPECT_NE(compiled.errors.find(c.expectedText), std::string::npos) << c.what << ": " << compiled.errors;
        EXPECT_NE(compiled.errors.find("Unit"), std::string::npos) << c.what << ": " << compiled.errors;
        // The checks above do not stop the test, so code that came back against expectation is
        // still released.
        gpu::SafeRelease(compiled.code);
    }
}

// The byte code of every profile the demo uses, with the switches it passes, makes shaders and
// input layouts on the device.
TEST(PlatformShaderCompiler, ByteCodeOfEachProfileMakesShadersOnTheDevice) {
    gpu::Device* device = nullptr;
    // An assertion that ends the test, because everything below calls through this device.
    ASSERT_EQ(gpu::CreateDevice(&device, nullptr), gpu::kOk);
    const char* vertex = "float4 main(float3 position : POSITION, float2 uv : TEXCOORD0) : SV_POSITION\n"
                         "{ return float4(position + float3(uv, 0), 1); }\n";
    const char* pixel = "cbuffer C : register(b0) { float4 colour; };\n"
                        "float4 main(float4 position : SV_POSITION) : SV_Target { return colour; }\n";
    // Three sets of flags, each with two vertex and two pixel profiles, make twelve compilations.
    for (const std::uint32_t flags : {0u, gpu::kCompileDebug | gpu::kCompileSkipOptimization, +gpu::kCompileEnableStrictness}) {
        for (const char* profile : {"vs_4_0", "vs_5_0"}) {
            Compiled compiled = CompileText(vertex, profile, "main", flags);
            // Must end the test on failure: the next lines read through compiled.code, which may
            // be null if compilation failed.
            ASSERT_EQ(compiled.result, gpu::kOk) << profile << ": " << compiled.errors;
            gpu::VertexShader* shader = nullptr;
            EXPECT_EQ(device->CreateVertexShader(compiled.code->GetBufferPointer(), compiled.code->GetBufferSize(), &shader),
                      gpu::kOk);
            // The texture coordinate starts at byte 12, after the position's three floats of 4
            // bytes each. The names and formats have to match the inputs declared in the vertex
            // source above.
            const gpu::InputElementDesc elements[] = {
                {"POSITION", 0, gpu::Format::R32G32B32_Float, 0, 0, gpu::InputClassification::PerVertex, 0},
                {"TEXCOORD", 0, gpu::Format::R32G32_Float, 0, 12, gpu::InputClassification::PerVertex, 0},
            };
            gpu::InputLayout* layout = nullptr;
            // Direct3D checks the elements against the input signature stored in the vertex
            // shader's byte code, which is why the layout needs that code as well as the
            // descriptions.
            EXPECT_EQ(device->CreateInputLayout(elements, 2, compiled.code->GetBufferPointer(),
                                                compiled.code->GetBufferSize(), &layout),
                      gpu::kOk);
            // The count of 1 passes POSITION alone, so TEXCOORD has no matching element and
            // creation must fail.
            EXPECT_LT(device->CreateInputLayout(elements, 1, compiled.code->GetBufferPointer(),
                                                compiled.code->GetBufferSize(), &layout),
                      0)
                << "a layout without the texture coordinate the shader reads";
            gpu::SafeRelease(layout);
            gpu::SafeRelease(shader);
            gpu::SafeRelease(compiled.code);
        }
        for (const char* profile : {"ps_4_0", "ps_5_0"}) {
            Compiled compiled = CompileText(pixel, profile, "main", flags);
            ASSERT_EQ(compiled.result, gpu::kOk) << profile << ": " << compiled.errors;
            gpu::PixelShader* shader = nullptr;
            EXPECT_EQ(device->CreatePixelShader(compiled.code->GetBufferPointer(), compiled.code->GetBufferSize(), &shader),
                      gpu::kOk);
            gpu::SafeRelease(shader);
            gpu::SafeRelease(compiled.code);
        }
    }
    // The array holds 21 bytes, counting the closing zero, and lacks the container header that
    // Direct3D expects of byte code.
    const char junk[] = "not byte code at all";
    gpu::PixelShader* shader = nullptr;
    EXPECT_LT(device->CreatePixelShader(junk, sizeof junk, &shader), 0);
    EXPECT_EQ(shader, nullptr);
    device->Release();
}

TEST(PlatformShaderCompiler, FilesAreCompiledWithTheirIncludesAndNamedInErrors) {
    // The compiler is given bare file names below, so they resolve inside this directory.
    testing_support::ScopedWorkingDirectory dir;
    {
        // Each stream is a temporary that closes at the end of its statement, so the text is on
        // disk before the compiler opens the file.
        std::ofstream("colour.hlsli") << "#define COLOUR float4(1, 0, 0, 1)\n";
        std::ofstream("good.ps") << "#include \"colour.hlsli\"\nfloat4 main() : SV_Target { return COLOUR; }\n";
        std::ofstream("bad.ps") << "float4 main() : SV_Target\n{\n    return nothing;\n}\n";
    }
    gpu::Blob* code = nullptr;
    gpu::Blob* errors = nullptr;
    EXPECT_EQ(gpu::CompileShaderFromFile("good.ps", "main", "ps_5_0", &code, &errors, gpu::kCompileEnableStrictness),
              gpu::kOk)
        << TextOf(errors);
    EXPECT_NE(code, nullptr);
    gpu::SafeRelease(code);
    EXPECT_LT(gpu::CompileShaderFromFile("bad.ps", "main", "ps_5_0", &code, &errors), 0);
    // Kept in a string because TextOf releases the blob, and two searches need the text.
    const std::string text = TextOf(errors);
    EXPECT_NE(text.find("bad.ps"), std::string::npos) << text;
    EXPECT_NE(text.find("nothing"), std::string::npos) << text;
    // A file that cannot be opened must still produce a message with its name, not just a failing
    // result.
    EXPECT_LT(gpu::CompileShaderFromFile("missing.ps", "main", "ps_5_0", &code, &errors), 0);
    EXPECT_NE(TextOf(errors).find("missing.ps"), std::string::npos);
    // The code from the good file was released earlier, so this covers both failed compilations:
    // neither may leave a blob behind.
    EXPECT_EQ(code, nullptr);
    // Null out pointers are allowed.
    EXPECT_LT(gpu::CompileShaderFromFile("bad.ps", "main", "ps_5_0", nullptr, nullptr), 0);
    // The source name is null here too. With no blobs to receive, the result alone tells the
    // caller that compilation succeeded.
    EXPECT_EQ(gpu::CompileShader("float4 main() : SV_Target { return 1; }", nullptr, "main", "ps_5_0", nullptr, nullptr),
              gpu::kOk);
}

} // namespace
