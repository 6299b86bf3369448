/*
 * Checks how FontShader::Create turns two shader files into GPU objects and how failures reach the
 * user. Each test works in a ScopedWorkingDirectory, because the shader paths and the error file
 * are relative; a MessageCapture records what would have been shown on screen. The fixture
 * supplies the device, while the WriteShaderErrors tests need none and hand over a blob built by
 * hand. A compile failure is expected to give one message and an error file, a missing file one
 * message and no error file.
 */
#include "HUD/font_shader.h"

#include "gpu/shader_compiler.h"

#include "hud_files.h"
#include "support/message_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_support::MessageCapture;
using testing_support::ScopedWorkingDirectory;
using testing_support::ShownMessage;

// Never dereferenced: messages go to the capture, which only records the owner.
const platform::WindowHandle kWindow = reinterpret_cast<platform::WindowHandle>(std::uintptr_t{0x1000});
// Text of the message for a compile failure in either shader; the path of the shader at fault is
// expected beside it, as the third member of ShownMessage.
const std::string kCompileErrorText = "Error compiling shader.  Check shader-error.txt for message.";

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened gives an empty string, not an error, so callers that care must
    // check for the file separately.
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Reads the shader from the source tree, so the tests compile the same text that the program uses.
std::string ShippedShader(const char* name) { return ReadFile(hud_test::SourceFile(name).string()); }

// Gives each test its own device and context, so no GPU object is carried from one test to the
// next.
class FontShaderTest : public ::testing::Test {
protected:
    // Both pointers start as null, so TearDown can still pass them to SafeRelease when this
    // assertion fails.
    void SetUp() override { ASSERT_EQ(gpu::CreateDevice(&m_device, &m_context), gpu::kOk); }
    void TearDown() override {
        gpu::SafeRelease(m_context);
        gpu::SafeRelease(m_device);
    }

    gpu::Device* m_device = nullptr;
    gpu::DeviceContext* m_context = nullptr;
};

TEST_F(FontShaderTest, TheShippedFilesMakeEveryObject) {
    ScopedWorkingDirectory dir;
    fs::create_directories("source/HUD");
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before Create opens it.
    std::ofstream("source/HUD/font.vs") << ShippedShader(kFontVertexShaderPath);
    std::ofstream("source/HUD/font.ps") << ShippedShader(kFontPixelShaderPath);
    MessageCapture capture;
    FontShader shader;
    ASSERT_TRUE(shader.Create(m_device, kWindow, kFontVertexShaderPath, kFontPixelShaderPath));
    EXPECT_TRUE(capture.Messages().empty());
    EXPECT_NE(shader.m_vertexShader, nullptr);
    EXPECT_NE(shader.m_pixelShader, nullptr);
    EXPECT_NE(shader.m_inputLayout, nullptr);
    EXPECT_NE(shader.m_sampler, nullptr);
    // ASSERT here and EXPECT above: the two buffers are dereferenced for their sizes below, so a
    // null pointer must end the test.
    ASSERT_NE(shader.m_matrixBuffer, nullptr);
    ASSERT_NE(shader.m_pixelBuffer, nullptr);
    EXPECT_EQ(shader.m_matrixBuffer->GetDesc().byteWidth, 192u);
    EXPECT_EQ(shader.m_pixelBuffer->GetDesc().byteWidth, 16u);
    const gpu::SamplerDesc sampler = shader.m_sampler->GetDesc();
    EXPECT_EQ(sampler.filter, gpu::Filter::MinMagMipLinear);
    EXPECT_EQ(sampler.addressU, gpu::AddressMode::Wrap);
    EXPECT_EQ(sampler.comparisonFunc, gpu::Comparison::Always);
    // A successful compile must leave no error file behind, not even an empty one.
    EXPECT_FALSE(fs::exists(kShaderErrorFileName));
    // The pointers must be null after Release, not merely released, so that a second Release or a
    // later check cannot touch a freed object.
    shader.Release();
    EXPECT_EQ(shader.m_vertexShader, nullptr);
    EXPECT_EQ(shader.m_pixelBuffer, nullptr);
}

TEST_F(FontShaderTest, CompileErrorsAndMissingFiles) {
    const std::string broken = "this is not HLSL {";
    // Valid HLSL without the entry point the overlay asks for.
    const std::string wrongEntry = "float4 main(float3 p : POSITION) : SV_POSITION { return float4(p, 1.0); }";
    // One failing Create call: the two files to write, the messages expected in order, and the
    // file named in the error text.
    struct Case {
        const char* name;
        std::optional<std::string> vertexText; // no value: the file is missing
        std::optional<std::string> pixelText;
        std::vector<ShownMessage> messages;
        // Text the error file must hold; empty when no error file is written.
        const char* errorFileNames;
    };
    // The two kinds of message carry the path in different places: a compile error has it as the
    // third member, a missing file as the second. Where the vertex shader fails, the single
    // message also proves that Create stopped before it reported anything about the pixel shader.
    const std::vector<Case> cases = {
        {"broken vertex shader (the pixel shader, broken too, is never compiled)", broken, broken,
         {{kWindow, kCompileErrorText, "source/HUD/font.vs"}}, "font.vs"},
        {"broken pixel shader", ShippedShader(kFontVertexShaderPath), broken,
         {{kWindow, kCompileErrorText, "source/HUD/font.ps"}}, "font.ps"},
        {"vertex file without its entry point", wrongEntry, ShippedShader(kFontPixelShaderPath),
         {{kWindow, kCompileErrorText, "source/HUD/font.vs"}}, "font.vs"},
        {"missing vertex shader", std::nullopt, broken,
         {{kWindow, "source/HUD/font.vs", "Missing Shader File"}}, ""},
        {"missing pixel shader", ShippedShader(kFontVertexShaderPath), std::nullopt,
         {{kWindow, "source/HUD/font.ps", "Missing Shader File"}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh directory for each case; otherwise an error file or shader left by the previous
        // case would change the result of the next one.
        ScopedWorkingDirectory dir;
        fs::create_directories("source/HUD");
        if (c.vertexText) {
            std::ofstream("source/HUD/font.vs") << *c.vertexText;
        }
        if (c.pixelText) {
            std::ofstream("source/HUD/font.ps") << *c.pixelText;
        }
        MessageCapture capture;
        FontShader shader;
        EXPECT_FALSE(shader.Create(m_device, kWindow, kFontVertexShaderPath, kFontPixelShaderPath));
        EXPECT_EQ(capture.Messages(), c.messages);
        // Both stay null even when only the pixel shader is at fault, so a failed Create leaves no
        // half-made pair.
        EXPECT_EQ(shader.m_vertexShader, nullptr);
        EXPECT_EQ(shader.m_pixelShader, nullptr);
        // Reading before the existence check is harmless: opening for input does not create the
        // file, and a missing one reads as empty.
        const std::string errors = ReadFile(kShaderErrorFileName);
        if (std::string(c.errorFileNames).empty()) {
            EXPECT_FALSE(fs::exists(kShaderErrorFileName));
        } else {
            EXPECT_NE(errors.find(c.errorFileNames), std::string::npos) << errors;
            // The error text may name just the shader that failed; finding the other name would
            // mean that its errors were mixed in.
            const std::string other = std::string(c.errorFileNames) == "font.vs" ? "font.ps" : "font.vs";
            EXPECT_EQ(errors.find(other), std::string::npos) << errors;
        }
    }
}

TEST(WriteShaderErrors, ReplacesTheErrorFileWithEveryByteOfTheMessage) {
    ScopedWorkingDirectory dir;
    // The old content is longer than the new message: without truncation, 966 of the 1000 letters
    // would remain after the 34 new bytes.
    std::ofstream(kShaderErrorFileName) << std::string(1000, 'x');
    // The explicit length keeps the bytes after the embedded zero: 9 for the first line, 8 for the
    // second, 1 zero and 16 more make 34. Code that treated the message as a C string would write
    // just 17.
    const std::string message("line one\nline two\0with a zero byte", 34);
    gpu::Blob* blob = nullptr;
    ASSERT_EQ(gpu::CreateBlob(message.data(), message.size(), &blob), gpu::kOk);
    blob->AddRef(); // keep one reference to see that WriteShaderErrors releases its own
    MessageCapture capture;
    WriteShaderErrors(blob, kWindow, "some/shader.ps");
    // A count of 0 means that the reference held here was the last one, so WriteShaderErrors gave
    // up exactly its own.
    EXPECT_EQ(blob->Release(), 0u);
    EXPECT_EQ(ReadFile(kShaderErrorFileName), message);
    const std::vector<ShownMessage> expected = {{kWindow, kCompileErrorText, "some/shader.ps"}};
    EXPECT_EQ(capture.Messages(), expected);
}

TEST(WriteShaderErrors, ACompilerMessageThatCannotBeWrittenGoesToTheDebugOutput) {
    ScopedWorkingDirectory dir;
    std::filesystem::create_directory(kShaderErrorFileName); // a file of that name cannot be created
    const std::string message = "font.ps(3,1): error X3000: syntax error";
    gpu::Blob* blob = nullptr;
    ASSERT_EQ(gpu::CreateBlob(message.data(), message.size(), &blob), gpu::kOk);
    MessageCapture capture;
    // Capturing starts just before the call and ends just after it, so that the text searched
    // below comes from WriteShaderErrors alone.
    testing::internal::CaptureStderr();
    WriteShaderErrors(blob, kWindow, "some/shader.ps");
    const std::string debugOutput = testing::internal::GetCapturedStderr();
    EXPECT_NE(debugOutput.find(message), std::string::npos) << debugOutput;
    // The output must also name the file that could not be written; the message box still appears
    // as usual.
    EXPECT_NE(debugOutput.find(kShaderErrorFileName), std::string::npos) << debugOutput;
    const std::vector<ShownMessage> expected = {{kWindow, kCompileErrorText, "some/shader.ps"}};
    EXPECT_EQ(capture.Messages(), expected);
}

} // namespace
