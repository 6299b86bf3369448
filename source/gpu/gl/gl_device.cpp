// Backend gpu/gl (Linux): the graphics layer on OpenGL 4.5 core, its contexts from SDL (a window)
// or EGL (headless, for the tests and tools). The layer's interface is shaped like Direct3D 11's;
// here each object is an OpenGL name, and states are applied at the draw that needs them
// (gl_context.cpp). What differs from Direct3D 11: shaders are HLSL compiled through SPIR-V to GLSL
// 4.50 by the shared shader_* files, clip space is made Direct3D's with glClipControl
// (gl_capabilities.cpp), and block-compressed textures the context cannot sample, or any on a
// software renderer, are decoded at creation. Where OpenGL 4.5 and WebGL 2 differ the files ask
// GlCapabilities, never the target: the same files are compiled again by webgl/.
#include "gpu/gl/gl_device.h"

#include "gpu/description_rules.h"

#include <array>
#include <new>

namespace gpu {
namespace {

// Hands a freshly made object to the caller when its initialisation succeeded.
template <typename Interface, typename Object>
Result Deliver(Object* object, Result result, Interface** out) {
    // Callers have set *out to null beforehand, so after a failure it still reads null and the
    // half-made object is given up here.
    if (Failed(result)) {
        object->Release();
        return result;
    }
    *out = object;
    return kOk;
}

// Only Shader has to be named by the caller; Interface is deduced from the out pointer. The code
// is parsed into its reflection first, and the shader object then owns that reflection.
template <typename Shader, typename Interface>
Result CreateShader(GlCore* core, const void* code, std::size_t codeSize, bytecode::Stage stage, GLenum type,
                    Interface** out) {
    if (out == nullptr) {
        return kPointer;
    }
    *out = nullptr;
    auto reflection = bytecode::Deserialize(code, codeSize);
    // Code that parses but belongs to another stage is refused like unreadable code, so pixel
    // shader code given to CreateVertexShader ends here with kInvalidArg.
    if (!reflection || reflection->stage != stage) {
        return kInvalidArg;
    }
    // The reflection is moved from on this line and must not be read after it.
    auto* shader = new Shader(core, std::move(*reflection));
    return Deliver(shader, shader->Compile(type), out);
}

// Fixed-function states are translated to GL values once, when they are created; a description the
// translation cannot honour is refused.
template <typename GlState, typename GlValues, typename Desc, typename Interface>
Result CreateTranslatedState(const Desc& desc, Interface** state, bool (*translate)(const Desc&, GlValues*)) {
    if (state == nullptr) {
        return kPointer;
    }
    *state = nullptr;
    GlValues gl;
    // Translation fills a local value before anything is allocated, so a refused description
    // leaves *state null with nothing to release.
    if (!translate(desc, &gl)) {
        return kInvalidArg;
    }
    *state = new GlState(desc, gl);
    return kOk;
}

} // namespace

// The device adds its own reference to the core through m_core; the reference the creator of the
// core holds is not taken over.
GlDevice::GlDevice(GlCore* core) : m_core(core), m_context(new GlDeviceContext(core)) {}

// Drops only the device's reference, so a context a caller obtained from GetImmediateContext stays
// alive. Members are destroyed after this body, which means the core is still referenced while the
// context is released.
GlDevice::~GlDevice() { m_context->Release(); }

Result GlDevice::CreateBuffer(const BufferDesc& desc, const SubresourceData* initialData, Buffer** buffer) {
    if (buffer == nullptr) {
        return kPointer;
    }
    *buffer = nullptr;
    // Staging buffers (copies for the CPU to read) are not offered by this backend.
    if (!IsValid(desc, initialData != nullptr) || desc.usage == Usage::Staging ||
        (initialData != nullptr && initialData->data == nullptr)) {
        return kInvalidArg;
    }
    auto* object = new GlBuffer(m_core.Get(), desc);
    return Deliver(object, object->Initialise(initialData), buffer);
}

Result GlDevice::CreateTexture(const TextureDesc& desc, const SubresourceData* initialData, Texture** texture) {
    if (texture == nullptr) {
        return kPointer;
    }
    *texture = nullptr;
    if (desc.usage == Usage::Staging || (desc.usage == Usage::Dynamic && desc.mipLevels != 1) ||
        (desc.usage == Usage::Immutable && initialData == nullptr)) {
        return kInvalidArg;
    }
    auto* object = new GlTexture(m_core.Get(), desc);
    return Deliver(object, object->Initialise(initialData), texture);
}

Result GlDevice::CreateShaderResourceView(Resource* resource, const ShaderResourceViewDesc* desc,
                                          ShaderResourceView** view) {
    if (view == nullptr) {
        return kPointer;
    }
    *view = nullptr;
    // Ruling out buffers here is what makes the downcast to GlTexture below valid.
    if (resource == nullptr || resource->IsBuffer()) {
        return kInvalidArg;
    }
    auto* texture = static_cast<GlTexture*>(resource);
    // Declared outside the branch because desc may point at it until the view has been constructed
    // and initialised.
    ShaderResourceViewDesc whole;
    // Without a description the view covers the whole texture, and its dimension is derived from
    // the texture's own shape.
    if (desc == nullptr) {
        const TextureDesc t = texture->GetDesc();
        whole.format = t.format;
        whole.mipLevels = t.mipLevels;
        whole.arraySize = t.arraySize;
        const bool cube = (t.miscFlags & kMiscTextureCube) != 0;
        switch (t.dimension) {
        case TextureDimension::Texture1D:
            whole.viewDimension = t.arraySize > 1 ? ViewDimension::Texture1DArray : ViewDimension::Texture1D;
            break;
        case TextureDimension::Texture3D: whole.viewDimension = ViewDimension::Texture3D; break;
        case TextureDimension::Texture2D:
            if (t.sampleDesc.count > 1) {
                whole.viewDimension = ViewDimension::Texture2DMS;
            } else if (cube) {
                // The array size of a cube texture counts faces: 6 gives a single TextureCube, 12
                // gives a TextureCubeArray.
                whole.viewDimension = t.arraySize > 6 ? ViewDimension::TextureCubeArray : ViewDimension::TextureCube;
                // The view counts whole cubes, so 12 faces become 2.
                whole.arraySize = t.arraySize / 6;
            } else {
                whole.viewDimension = t.arraySize > 1 ? ViewDimension::Texture2DArray : ViewDimension::Texture2D;
            }
            break;
        }
        desc = &whole;
    }
    auto* object = new GlShaderResourceView(m_core.Get(), texture, *desc);
    return Deliver(object, object->Initialise(), view);
}

Result GlDevice::CreateRenderTargetView(Resource* resource, const RenderTargetViewDesc* desc, RenderTargetView** view) {
    if (view == nullptr) {
        return kPointer;
    }
    *view = nullptr;
    if (resource == nullptr || resource->IsBuffer()) {
        return kInvalidArg;
    }
    auto* texture = static_cast<GlTexture*>(resource);
    const TextureDesc t = texture->GetDesc();
    const std::uint32_t mip = desc != nullptr ? desc->mipSlice : 0;
    // Only single-layer 2D colour textures can be rendered to. The mip index is zero-based, so a
    // texture with 4 levels accepts 0 to 3; a null description selects level 0.
    if ((t.bindFlags & kBindRenderTarget) == 0 || t.dimension != TextureDimension::Texture2D || t.arraySize != 1 ||
        mip >= t.mipLevels || texture->GlFormat().compressed || texture->GlFormat().depthStencil) {
        return kInvalidArg;
    }
    *view = new GlRenderTargetView(texture, mip);
    return kOk;
}

Result GlDevice::CreateDepthStencilView(Resource* resource, const DepthStencilViewDesc* desc, DepthStencilView** view) {
    if (view == nullptr) {
        return kPointer;
    }
    *view = nullptr;
    if (resource == nullptr || resource->IsBuffer()) {
        return kInvalidArg;
    }
    auto* texture = static_cast<GlTexture*>(resource);
    const TextureDesc t = texture->GetDesc();
    const std::uint32_t mip = desc != nullptr ? desc->mipSlice : 0;
    const bool multisampled = t.sampleDesc.count > 1;
    // A given description must agree with the texture's sample count: Texture2DMS for more than
    // one sample, Texture2D otherwise. A null description skips this test.
    if (desc != nullptr && desc->viewDimension != (multisampled ? ViewDimension::Texture2DMS : ViewDimension::Texture2D)) {
        return kInvalidArg;
    }
    // The bind flag alone is not enough; the GL format behind the texture must be a depth format
    // too.
    if ((t.bindFlags & kBindDepthStencil) == 0 || !texture->GlFormat().depthStencil || t.arraySize != 1 ||
        mip >= t.mipLevels) {
        return kInvalidArg;
    }
    *view = new GlDepthStencilView(texture, mip);
    return kOk;
}

Result GlDevice::CreateSamplerState(const SamplerDesc& desc, SamplerState** state) {
    if (state == nullptr) {
        return kPointer;
    }
    *state = nullptr;
    auto* object = new GlSamplerState(m_core.Get(), desc);
    return Deliver(object, object->Initialise(), state);
}

Result GlDevice::CreateBlendState(const BlendDesc& desc, BlendState** state) {
    // The translation function supplies the GL value type by deduction, so only the state class is
    // spelled out.
    return CreateTranslatedState<GlBlendState>(desc, state, TranslateBlend);
}

Result GlDevice::CreateDepthStencilState(const DepthStencilDesc& desc, DepthStencilState** state) {
    return CreateTranslatedState<GlDepthStencilState>(desc, state, TranslateDepthStencil);
}

Result GlDevice::CreateRasterizerState(const RasterizerDesc& desc, RasterizerState** state) {
    return CreateTranslatedState<GlRasterizerState>(desc, state, TranslateRasterizer);
}

Result GlDevice::CreateInputLayout(const InputElementDesc* elements, std::uint32_t count, const void* vertexShaderCode,
                                   std::size_t codeSize, InputLayout** layout) {
    if (layout == nullptr) {
        return kPointer;
    }
    *layout = nullptr;
    const auto reflection = bytecode::Deserialize(vertexShaderCode, codeSize);
    if (!reflection) {
        return kInvalidArg;
    }
    // The layout is built from the elements together with the shader's reflection, which is why
    // the vertex shader code has to be passed in.
    return CreateGlInputLayout(m_core.Get(), elements, count, *reflection, layout);
}

Result GlDevice::CreateVertexShader(const void* code, std::size_t codeSize, VertexShader** shader) {
    return CreateShader<GlVertexShader>(m_core.Get(), code, codeSize, bytecode::Stage::Vertex, GL_VERTEX_SHADER, shader);
}

Result GlDevice::CreatePixelShader(const void* code, std::size_t codeSize, PixelShader** shader) {
    return CreateShader<GlPixelShader>(m_core.Get(), code, codeSize, bytecode::Stage::Pixel, GL_FRAGMENT_SHADER, shader);
}

Result GlDevice::CheckMultisampleQualityLevels(Format format, std::uint32_t sampleCount, std::uint32_t* levels) {
    if (levels == nullptr) {
        return kPointer;
    }
    *levels = 0;
    const GlTextureFormat gl = TextureFormatOf(format);
    if (gl.internalFormat == 0 || gl.compressed || sampleCount == 0) {
        return kInvalidArg;
    }
    if (sampleCount == 1) {
        *levels = 1;
        return kOk;
    }
    m_core->MakeCurrent();
    // The sample counts the format offers, largest first, asked for at once: WebGL 2 knows no
    // GL_NUM_SAMPLE_COUNTS to ask how many there are, and no implementation offers more than these.
    std::array<GLint, 32> samples{};
    glGetInternalformativ(GL_RENDERBUFFER, gl.internalFormat, GL_SAMPLES, static_cast<GLsizei>(samples.size()),
                          samples.data());
    for (const GLint count : samples) {
        if (count == static_cast<GLint>(sampleCount)) {
            *levels = 1;
        }
    }
    return kOk;
}

void GlDevice::GetImmediateContext(DeviceContext** context) {
    if (context != nullptr) {
        // The caller receives a reference of its own and has to release it. A null pointer is
        // ignored without an error.
        m_context->AddRef();
        *context = m_context;
    }
}

} // namespace gpu
