/*
 * Compiles HLSL source, from memory or from a file, to byte code with the platform's compiler.
 * Both entry points clear their outputs, admit only a few shader profiles, compile, and leave the
 * two resulting blobs to the local Deliver, which passes each on or releases it. Error text starts
 * with the source's name or path where this code writes it itself.
 */
#include "gpu/shader_compiler.h"

#include "gpu/d3d11/d3d11_objects.h"

#include <d3dcompiler.h>

#include <cstdio>
#include <string>

namespace gpu {
namespace {

// The platform compiler's blob as this layer's.
class D3dBlob final : public d3d11::Wrapper<Blob, ID3DBlob> {
public:
    using Wrapper::Wrapper;
    // The bytes stay in the compiler's blob and are not copied, so the pointer is valid only while
    // this object lives.
    const void* GetBufferPointer() const override { return m_native->GetBufferPointer(); }
    std::size_t GetBufferSize() const override { return m_native->GetBufferSize(); }
};

// The match is exact and case-sensitive: "vs_5_0" passes, "VS_5_0" and "vs_4_1" do not.
bool IsKnownProfile(std::string_view profile) {
    return profile == "vs_4_0" || profile == "vs_5_0" || profile == "ps_4_0" || profile == "ps_5_0";
}

void SetText(Blob** errors, const std::string& text) {
    // A null output means the caller wants no text; the result code still tells it of the failure.
    if (errors != nullptr) {
        CreateBlob(text.data(), text.size(), errors);
    }
}

// Hands the compiler's byte code and messages to the caller; a failure without a message of the
// compiler's own gets one naming the result code.
Result Deliver(HRESULT hr, ID3DBlob* code, ID3DBlob* messages, const std::string& name, Blob** codeOut,
               Blob** errorsOut) {
    // Takes over both blobs: on each path they are either wrapped for the caller or released here.
    if (FAILED(hr)) {
        d3d11::ReleaseNative(code);
        // An empty message blob is treated like none, so the caller gets the generated text.
        if (messages != nullptr && messages->GetBufferSize() != 0) {
            if (errorsOut != nullptr) {
                *errorsOut = new D3dBlob(messages);
                // The new wrapper now owns this reference. Without the null, the release below
                // would take it away from the caller's blob.
                messages = nullptr;
            }
        } else {
            char text[64];
            // The text needs 41 bytes with its terminator, so it fits. For E_FAIL and source in
            // memory the result reads "memory: error: compilation failed (0x80004005)".
            std::snprintf(text, sizeof text, ": error: compilation failed (0x%08lx)", static_cast<unsigned long>(hr));
            SetText(errorsOut, name + text);
        }
        d3d11::ReleaseNative(messages);
        return d3d11::FromHresult(hr);
    }
    // Warnings are not passed on: a successful compile has no error text.
    d3d11::ReleaseNative(messages);
    if (codeOut != nullptr) {
        *codeOut = new D3dBlob(code);
    } else {
        // Without a code output the call still serves to check that the source compiles.
        code->Release();
    }
    return kOk;
}

Result Refuse(const std::string& text, Blob** errors) {
    SetText(errors, text);
    return kInvalidArg;
}

// Converts in two calls, the first only measuring. "é.hlsl" is 7 bytes in UTF-8 and 6 wide units.
// Lengths are passed explicitly, so no terminator is counted; an empty path measures 0 and gives
// an empty string.
std::wstring WidePath(const std::string& path) {
    std::wstring wide;
    const int length = MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
    wide.resize(static_cast<std::size_t>(length));
    MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), wide.data(), length);
    return wide;
}

// With a null handler, an #include in the source is a compile error.
ID3DInclude* IncludeHandler(ShaderIncludes includes) {
    return includes == ShaderIncludes::Standard ? D3D_COMPILE_STANDARD_FILE_INCLUDE : nullptr;
}

} // namespace

Result CompileShader(std::string_view source, const char* sourceName, const char* entryPoint, const char* profile,
                     Blob** code, Blob** errors, std::uint32_t flags, ShaderIncludes includes) {
    if (code != nullptr) {
        *code = nullptr;
    }
    if (errors != nullptr) {
        *errors = nullptr;
    }
    const std::string name = sourceName != nullptr ? sourceName : "memory";
    // The null tests must come first, because a string_view cannot be made from a null pointer.
    if (entryPoint == nullptr || profile == nullptr || !IsKnownProfile(profile)) {
        return Refuse(name + ": error: unsupported profile '" + (profile != nullptr ? profile : "") + "'", errors);
    }
    ID3DBlob* compiled = nullptr;
    ID3DBlob* messages = nullptr;
    // The compiler gets the caller's sourceName, null included; the substitute "memory" is used
    // only in this code's own messages.
    const HRESULT hr = D3DCompile(source.data(), source.size(), sourceName, nullptr, IncludeHandler(includes),
                                  entryPoint, profile, flags, 0, &compiled, &messages);
    return Deliver(hr, compiled, messages, name, code, errors);
}

Result CompileShaderFromFile(const std::string& path, const char* entryPoint, const char* profile, Blob** code,
                             Blob** errors, std::uint32_t flags, ShaderIncludes includes) {
    if (code != nullptr) {
        *code = nullptr;
    }
    if (errors != nullptr) {
        *errors = nullptr;
    }
    if (entryPoint == nullptr || profile == nullptr || !IsKnownProfile(profile)) {
        return Refuse(path + ": error: unsupported profile '" + (profile != nullptr ? profile : "") + "'", errors);
    }
    // Checked ahead of the compile so that a missing file gets a readable message. A path that
    // exists but cannot be read passes here and fails in the compiler call, where Deliver words
    // the error.
    if (GetFileAttributesW(WidePath(path).c_str()) == INVALID_FILE_ATTRIBUTES) {
        SetText(errors, path + ": error: cannot open the file");
        return static_cast<Result>(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    }
    ID3DBlob* compiled = nullptr;
    ID3DBlob* messages = nullptr;
    const HRESULT hr = D3DCompileFromFile(WidePath(path).c_str(), nullptr, IncludeHandler(includes),
                                          entryPoint, profile, flags, 0, &compiled, &messages);
    return Deliver(hr, compiled, messages, path, code, errors);
}

} // namespace gpu
