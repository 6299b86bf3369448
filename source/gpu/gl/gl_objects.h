#pragma once

#include "gpu/device.h"
#include "gpu/gl/gl_core.h"
#include "gpu/gl/gl_formats.h"
#include "gpu/shader_bytecode.h"

#include <cstdint>
#include <vector>

// The OpenGL objects behind the layer's interfaces. Each keeps its device's core alive and deletes
// its OpenGL names on that core's context.
namespace gpu {

class GlBuffer final : public Buffer {
public:
    GlBuffer(GlCore* core, const BufferDesc& desc);
    ~GlBuffer() override;
    Result Initialise(const SubresourceData* initialData);

    bool IsBuffer() const override { return true; }
    BufferDesc GetDesc() const override { return m_desc; }

    GLuint Name() const { return m_name; }
    // Dynamic buffers are written through a CPU copy that Unmap writes into the buffer's store in
    // one piece.
    Result Map(MapType type, MappedSubresource* mapped);
    void Unmap();
    void Update(const Box* box, const void* data);

private:
    CoreRef m_core;
    BufferDesc m_desc;
    GLuint m_name = 0;
    std::vector<std::uint8_t> m_shadow;
    bool m_mapped = false;
    bool m_discard = false;
};

class GlTexture final : public Texture {
public:
    GlTexture(GlCore* core, const TextureDesc& desc);
    ~GlTexture() override;
    Result Initialise(const SubresourceData* initialData);

    bool IsBuffer() const override { return false; }
    TextureDesc GetDesc() const override { return m_desc; }

    GLuint Name() const { return m_name; }
    GLenum Target() const { return m_target; }
    bool IsRenderbuffer() const { return m_renderbuffer; }
    GLenum InternalFormat() const { return m_internalFormat; }
    const GlTextureFormat& GlFormat() const { return m_format; }
    // True when block-compressed data was decoded at creation (software renderers).
    bool IsDecoded() const { return m_decoded; }
    void Update(std::uint32_t subresource, const Box* box, const void* data, std::uint32_t rowPitch,
                std::uint32_t depthPitch);

private:
    Result Upload(std::uint32_t level, std::uint32_t slice, const SubresourceData& data);
    // Uploads one level of decoded texels (tightly packed) of a block-compressed texture.
    void UploadDecoded(std::uint32_t level, std::uint32_t slice, const std::uint8_t* texels);

    CoreRef m_core;
    TextureDesc m_desc;
    GlTextureFormat m_format;
    GLuint m_name = 0;
    GLenum m_target = 0;
    GLenum m_internalFormat = 0;
    bool m_renderbuffer = false;
    bool m_decoded = false;
};

class GlShaderResourceView final : public ShaderResourceView {
public:
    GlShaderResourceView(GlCore* core, GlTexture* texture, const ShaderResourceViewDesc& desc);
    ~GlShaderResourceView() override;
    Result Initialise();

    ShaderResourceViewDesc GetDesc() const override { return m_desc; }
    void GetResource(Resource** resource) override;

    GLuint TextureName() const { return m_view != 0 ? m_view : m_texture->Name(); }
    GlTexture* GetTexture() const { return m_texture; }

private:
    CoreRef m_core;
    GlTexture* m_texture;
    ShaderResourceViewDesc m_desc;
    GLuint m_view = 0;
};

// Render-target and depth-stencil views name one mip level of a texture or renderbuffer.
class GlRenderTargetView final : public RenderTargetView {
public:
    GlRenderTargetView(GlTexture* texture, std::uint32_t mipSlice) : m_texture(texture), m_mipSlice(mipSlice) {
        m_texture->AddRef();
    }
    ~GlRenderTargetView() override { m_texture->Release(); }
    GlTexture* GetTexture() const { return m_texture; }
    std::uint32_t MipSlice() const { return m_mipSlice; }

private:
    GlTexture* m_texture;
    std::uint32_t m_mipSlice;
};

class GlDepthStencilView final : public DepthStencilView {
public:
    GlDepthStencilView(GlTexture* texture, std::uint32_t mipSlice) : m_texture(texture), m_mipSlice(mipSlice) {
        m_texture->AddRef();
    }
    ~GlDepthStencilView() override { m_texture->Release(); }
    GlTexture* GetTexture() const { return m_texture; }
    std::uint32_t MipSlice() const { return m_mipSlice; }

private:
    GlTexture* m_texture;
    std::uint32_t m_mipSlice;
};

class GlSamplerState final : public SamplerState {
public:
    GlSamplerState(GlCore* core, const SamplerDesc& desc);
    ~GlSamplerState() override;
    Result Initialise();
    SamplerDesc GetDesc() const override { return m_desc; }
    GLuint Name() const { return m_name; }

private:
    CoreRef m_core;
    SamplerDesc m_desc;
    GLuint m_name = 0;
};

// States keep the OpenGL values they stand for; the context applies what differs from the state
// in force.
struct GlBlendTarget {
    bool enable = false;
    GLenum srcColor = GL_ONE, dstColor = GL_ZERO, opColor = GL_FUNC_ADD;
    GLenum srcAlpha = GL_ONE, dstAlpha = GL_ZERO, opAlpha = GL_FUNC_ADD;
    GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    bool operator==(const GlBlendTarget&) const = default;
};

struct GlBlend {
    bool alphaToCoverage = false;
    GlBlendTarget targets[kMaxRenderTargets];
    bool operator==(const GlBlend&) const = default;
};

class GlBlendState final : public BlendState {
public:
    GlBlendState(const BlendDesc& desc, const GlBlend& gl) : m_desc(desc), m_gl(gl) {}
    BlendDesc GetDesc() const override { return m_desc; }
    const GlBlend& Gl() const { return m_gl; }

private:
    BlendDesc m_desc;
    GlBlend m_gl;
};

struct GlStencilFace {
    GLenum fail = GL_KEEP, depthFail = GL_KEEP, pass = GL_KEEP, func = GL_ALWAYS;
    bool operator==(const GlStencilFace&) const = default;
};

struct GlDepthStencil {
    bool depthTest = true;
    GLboolean depthWrite = GL_TRUE;
    GLenum depthFunc = GL_LESS;
    bool stencilTest = false;
    GLuint readMask = 0xFF, writeMask = 0xFF;
    GlStencilFace front, back;
    bool operator==(const GlDepthStencil&) const = default;
};

class GlDepthStencilState final : public DepthStencilState {
public:
    GlDepthStencilState(const DepthStencilDesc& desc, const GlDepthStencil& gl) : m_desc(desc), m_gl(gl) {}
    DepthStencilDesc GetDesc() const override { return m_desc; }
    const GlDepthStencil& Gl() const { return m_gl; }

private:
    DepthStencilDesc m_desc;
    GlDepthStencil m_gl;
};

struct GlRasterizer {
    GLenum polygonMode = GL_FILL;
    bool cull = true;
    GLenum cullFace = GL_BACK;
    GLenum frontFace = GL_CW;
    bool depthClamp = false;
    bool scissor = false;
    float depthBias = 0.0f;
    float slopeScaledDepthBias = 0.0f;
    bool operator==(const GlRasterizer&) const = default;
};

class GlRasterizerState final : public RasterizerState {
public:
    GlRasterizerState(const RasterizerDesc& desc, const GlRasterizer& gl) : m_desc(desc), m_gl(gl) {}
    RasterizerDesc GetDesc() const override { return m_desc; }
    const GlRasterizer& Gl() const { return m_gl; }

private:
    RasterizerDesc m_desc;
    GlRasterizer m_gl;
};

// A vertex-array object holding the attribute formats; the context binds buffers to its slots.
class GlInputLayout final : public InputLayout {
public:
    GlInputLayout(GlCore* core, GLuint vertexArray, std::uint32_t slotMask, std::vector<std::uint32_t> divisors);
    ~GlInputLayout() override;
    GLuint VertexArray() const { return m_vertexArray; }
    std::uint32_t SlotMask() const { return m_slotMask; }

private:
    CoreRef m_core;
    GLuint m_vertexArray;
    std::uint32_t m_slotMask;
    std::vector<std::uint32_t> m_divisors;
};

class GlShaderBase {
public:
    GlShaderBase(GlCore* core, bytecode::Shader reflection);
    ~GlShaderBase();
    Result Compile(GLenum type);
    GLuint Name() const { return m_name; }
    const bytecode::Shader& Reflection() const { return m_reflection; }

private:
    CoreRef m_core;
    bytecode::Shader m_reflection;
    GLuint m_name = 0;
};

class GlVertexShader final : public VertexShader, public GlShaderBase {
public:
    using GlShaderBase::GlShaderBase;
};

class GlPixelShader final : public PixelShader, public GlShaderBase {
public:
    using GlShaderBase::GlShaderBase;
};

// Builds the vertex-array object of an input layout for a vertex shader's inputs.
Result CreateGlInputLayout(GlCore* core, const InputElementDesc* elements, std::uint32_t count,
                           const bytecode::Shader& vertexShader, InputLayout** layout);

// Out-of-range values translate to this; 0 cannot serve, since GL_ZERO is a valid factor.
inline constexpr GLenum kInvalidGlValue = GL_INVALID_ENUM;
// OpenGL's comparison function for `comparison`; kInvalidGlValue when out of range.
GLenum CompareFunction(Comparison comparison);

// OpenGL values of the layer's state descriptions; false when a value is out of range.
bool TranslateBlend(const BlendDesc& desc, GlBlend* gl);
bool TranslateDepthStencil(const DepthStencilDesc& desc, GlDepthStencil* gl);
bool TranslateRasterizer(const RasterizerDesc& desc, GlRasterizer* gl);

} // namespace gpu
