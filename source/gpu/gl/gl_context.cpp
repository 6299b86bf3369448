/*
 * Records pipeline bindings and fixed-function state in the style of a Direct3D device context,
 * and turns them into OpenGL calls. Many setters just swap a reference-counted slot and raise a
 * dirty flag; Draw and DrawIndexed then call PrepareDraw, which brings OpenGL up to date before
 * the draw is issued. Constant buffers, render targets and clears are sent to OpenGL at once
 * instead. Alongside the wanted state, the context keeps a record of what OpenGL was last given,
 * so that unchanged state costs no calls. Code that changes such state directly must update that
 * record too, or a later draw will skip a call it needs.
 */
#include "gpu/gl/gl_context.h"

#include "platform/console.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace gpu {
namespace {

// Replaces what a binding slot holds, keeping one reference to what is bound.
template <typename T>
bool Rebind(T*& slot, T* value) {
    // Rebinding the same object must leave the count alone. The false result also lets callers
    // skip raising a dirty flag.
    if (slot == value) {
        return false;
    }
    // The new object gains its reference before the old one is released. If the old object holds
    // the last reference to the new one, releasing first would destroy the object about to be
    // bound.
    if (value != nullptr) {
        value->AddRef();
    }
    if (slot != nullptr) {
        slot->Release();
    }
    slot = value;
    return true;
}

// Checks a slot range without ever adding the two numbers, since their 32-bit sum could wrap. With
// 16 slots and a start of 14, a count of 2 passes (2 <= 16 - 14) and a count of 3 fails. The first
// test also keeps the subtraction from going below zero. A count of zero passes as long as the
// start itself is a valid slot.
bool SlotsInRange(std::uint32_t startSlot, std::uint32_t count, std::uint32_t slots, const char* what) {
    if (startSlot < slots && count <= slots - startSlot) {
        return true;
    }
    // The sum is widened to 64 bits so the message shows the real end even where 32 bits would
    // overflow. The printed end is one past the last slot.
    platform::DebugOutput(std::string("graphics: ") + what + " slots " + std::to_string(startSlot) + ".." +
                          std::to_string(static_cast<std::uint64_t>(startSlot) + count) + " are out of range; nothing bound\n");
    return false;
}

GLenum ModeOf(PrimitiveTopology topology) {
    switch (topology) {
    case PrimitiveTopology::PointList: return GL_POINTS;
    case PrimitiveTopology::LineList: return GL_LINES;
    case PrimitiveTopology::LineStrip: return GL_LINE_STRIP;
    case PrimitiveTopology::TriangleList: return GL_TRIANGLES;
    case PrimitiveTopology::TriangleStrip: return GL_TRIANGLE_STRIP;
    // An unlisted topology draws as a triangle list, the same mode ClearState falls back to.
    default: return GL_TRIANGLES;
    }
}

// Chooses the attachment point from the internal format: the two packed formats carry stencil as
// well as depth, and anything else is attached as depth alone. ClearDepthStencilView also relies
// on this answer to tell whether there is stencil to clear.
GLenum DepthAttachmentOf(GlTexture* texture) {
    const GLenum format = texture->InternalFormat();
    return format == GL_DEPTH24_STENCIL8 || format == GL_DEPTH32F_STENCIL8 ? GL_DEPTH_STENCIL_ATTACHMENT
                                                                         : GL_DEPTH_ATTACHMENT;
}

void Attach(GLuint framebuffer, GLenum attachment, GlTexture* texture, std::uint32_t mip) {
    if (texture == nullptr) {
        // Texture name 0 detaches whatever image the attachment point holds, whether it came from
        // a texture or a renderbuffer.
        glNamedFramebufferTexture(framebuffer, attachment, 0, 0);
    } else if (texture->IsRenderbuffer()) {
        // A renderbuffer has a single level, so the mip argument plays no part here.
        glNamedFramebufferRenderbuffer(framebuffer, attachment, GL_RENDERBUFFER, texture->Name());
    } else {
        glNamedFramebufferTexture(framebuffer, attachment, texture->Name(), static_cast<GLint>(mip));
    }
}

} // namespace

// Creates the objects the context owns and puts OpenGL into the state that the applied-state
// record assumes. ApplyStates sends differences only, so a default that disagrees with the record
// would stay wrong until that piece of state next changed. The core pointer is used again in the
// destructor, so the core must outlive this context.
GlDeviceContext::GlDeviceContext(GlCore* core) : m_core(core) {
    m_core->MakeCurrent();
    glCreateFramebuffers(1, &m_framebuffer);
    glCreateFramebuffers(1, &m_scratchFramebuffer);
    glCreateVertexArrays(1, &m_emptyVertexArray);
    // Unbound sampler slots sample like the default sampler state: linear, clamped.
    glCreateSamplers(1, &m_defaultSampler);
    glSamplerParameteri(m_defaultSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glSamplerParameteri(m_defaultSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(m_defaultSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(m_defaultSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(m_defaultSampler, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    // The framebuffer stays bound until the destructor. Changing targets only swaps its
    // attachments by name, so draws need no framebuffer bind of their own.
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    // A core profile refuses to draw without a vertex array object, so this empty one serves draws
    // that have no input layout, such as those whose shader makes its vertices from the vertex
    // index.
    glBindVertexArray(m_emptyVertexArray);
    m_boundVertexArray = m_emptyVertexArray;
    // Bring OpenGL's own defaults in line with the layer's: depth test on, back faces culled,
    // clockwise fronts.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glBlendColor(1.0f, 1.0f, 1.0f, 1.0f);
    // Copies the member's starting value as already applied, so that value has to match the colour
    // just given to glBlendColor.
    std::memcpy(m_appliedBlendFactor, m_blendFactor, sizeof m_blendFactor);
    // The record of applied state starts from OpenGL's own defaults for the rest. A context can
    // outlive its devices (the browser's canvas has one for the page's life), so whatever an earlier
    // device left set is set back to them here.
    glDisable(GL_BLEND);
    glBlendFuncSeparate(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO);
    glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    glDisable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 0, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glStencilMask(0xFF);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(0.0f, 0.0f);
    // The enum is valid only where depth clamping is supported; elsewhere PrepareDraw has the
    // shader do the clamping.
    if (m_core->Capabilities().depthClamp) {
        glDisable(GL_DEPTH_CLAMP);
    }
}

GlDeviceContext::~GlDeviceContext() {
    // Must run before the deletions below: it drops the references to bound objects and still uses
    // the framebuffer and the empty vertex array.
    ClearState();
    m_core->MakeCurrent();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &m_framebuffer);
    glDeleteFramebuffers(1, &m_scratchFramebuffer);
    glDeleteVertexArrays(1, &m_emptyVertexArray);
    glDeleteSamplers(1, &m_defaultSampler);
}

void GlDeviceContext::IASetInputLayout(InputLayout* layout) {
    if (Rebind(m_inputLayout, static_cast<GlInputLayout*>(layout))) {
        // Another layout can read other slots, so the buffers have to be attached again for it.
        m_vertexBuffersDirty = true;
    }
}

void GlDeviceContext::IASetVertexBuffers(std::uint32_t startSlot, std::uint32_t count, Buffer* const* buffers,
                                         const std::uint32_t* strides, const std::uint32_t* offsets) {
    // Null arrays are accepted when the count is zero. Otherwise the call is dropped whole,
    // leaving the earlier bindings untouched.
    if (!SlotsInRange(startSlot, count, kVertexBufferSlots, "vertex buffer") ||
        (count > 0 && (buffers == nullptr || strides == nullptr || offsets == nullptr))) {
        return;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        Rebind(m_vertexBuffers[startSlot + i], static_cast<GlBuffer*>(buffers[i]));
        m_strides[startSlot + i] = strides[i];
        m_offsets[startSlot + i] = offsets[i];
    }
    // Raised even if the buffers are the same, because the strides or offsets may have changed,
    // and OpenGL takes them in the same call as the buffer.
    m_vertexBuffersDirty = true;
}

void GlDeviceContext::IASetIndexBuffer(Buffer* buffer, Format format, std::uint32_t offset) {
    // The format matters only when there is a buffer; unbinding with null accepts any format. A
    // rejected call keeps the previous index buffer.
    if (buffer != nullptr && format != Format::R16_UInt && format != Format::R32_UInt) {
        platform::DebugOutput("graphics: index buffers hold 16- or 32-bit unsigned indices\n");
        return;
    }
    Rebind(m_indexBuffer, static_cast<GlBuffer*>(buffer));
    m_indexFormat = format;
    m_indexOffset = offset;
    // The index buffer binding belongs to the vertex array object, so it shares the flag with the
    // vertex buffers and is attached in the same step of PrepareDraw.
    m_vertexBuffersDirty = true;
}

void GlDeviceContext::IASetPrimitiveTopology(PrimitiveTopology topology) { m_mode = ModeOf(topology); }

void GlDeviceContext::VSSetShader(VertexShader* shader) {
    if (Rebind(m_vertexShader, static_cast<GlVertexShader*>(shader))) {
        // The program is looked up from the pair of shaders at the next draw, so setting both
        // stages in turn costs one lookup rather than two.
        m_programDirty = true;
    }
}

void GlDeviceContext::PSSetShader(PixelShader* shader) {
    if (Rebind(m_pixelShader, static_cast<GlPixelShader*>(shader))) {
        m_programDirty = true;
    }
}

void GlDeviceContext::SetConstantBuffers(StageIndex stage, std::uint32_t startSlot, std::uint32_t count,
                                         Buffer* const* buffers) {
    if (!SlotsInRange(startSlot, count, kConstantBufferSlots, "constant buffer") || (count > 0 && buffers == nullptr)) {
        return;
    }
    // Needed here, unlike in the setters that only record, because the loop below calls OpenGL
    // straight away.
    m_core->MakeCurrent();
    for (std::uint32_t i = 0; i < count; ++i) {
        auto* buffer = static_cast<GlBuffer*>(buffers[i]);
        // A buffer created without the constant buffer flag is treated as null, so the slot ends
        // up empty rather than keeping its old buffer.
        if (buffer != nullptr && (buffer->GetDesc().bindFlags & kBindConstantBuffer) == 0) {
            buffer = nullptr;
        }
        // Binding points do not depend on the program, so they are set at once.
        if (Rebind(m_stages[stage].constantBuffers[startSlot + i], buffer)) {
            glBindBufferBase(GL_UNIFORM_BUFFER,
                             bytecode::UniformBinding(static_cast<bytecode::Stage>(stage), startSlot + i),
                             buffer != nullptr ? buffer->Name() : 0);
        }
    }
}

void GlDeviceContext::SetShaderResources(StageIndex stage, std::uint32_t startSlot, std::uint32_t count,
                                         ShaderResourceView* const* views) {
    if (!SlotsInRange(startSlot, count, kShaderResourceSlots, "shader resource") || (count > 0 && views == nullptr)) {
        return;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        // The |= operator evaluates its right side whatever the flag already holds. A
        // short-circuiting || would skip Rebind once the flag was set and lose the binding.
        m_texturesDirty |= Rebind(m_stages[stage].views[startSlot + i], static_cast<GlShaderResourceView*>(views[i]));
    }
}

void GlDeviceContext::SetSamplers(StageIndex stage, std::uint32_t startSlot, std::uint32_t count,
                                  SamplerState* const* samplers) {
    if (!SlotsInRange(startSlot, count, kSamplerSlots, "sampler") || (count > 0 && samplers == nullptr)) {
        return;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        // The sampler only reaches a texture unit in ApplyTextures, since which unit it belongs to
        // depends on the shaders in use at the draw.
        m_texturesDirty |= Rebind(m_stages[stage].samplers[startSlot + i], static_cast<GlSamplerState*>(samplers[i]));
    }
}

void GlDeviceContext::VSSetConstantBuffers(std::uint32_t startSlot, std::uint32_t count, Buffer* const* buffers) {
    SetConstantBuffers(kVertexStage, startSlot, count, buffers);
}
void GlDeviceContext::VSSetShaderResources(std::uint32_t startSlot, std::uint32_t count,
                                           ShaderResourceView* const* views) {
    SetShaderResources(kVertexStage, startSlot, count, views);
}
void GlDeviceContext::VSSetSamplers(std::uint32_t startSlot, std::uint32_t count, SamplerState* const* samplers) {
    SetSamplers(kVertexStage, startSlot, count, samplers);
}
void GlDeviceContext::PSSetConstantBuffers(std::uint32_t startSlot, std::uint32_t count, Buffer* const* buffers) {
    SetConstantBuffers(kPixelStage, startSlot, count, buffers);
}
void GlDeviceContext::PSSetShaderResources(std::uint32_t startSlot, std::uint32_t count,
                                           ShaderResourceView* const* views) {
    SetShaderResources(kPixelStage, startSlot, count, views);
}
void GlDeviceContext::PSSetSamplers(std::uint32_t startSlot, std::uint32_t count, SamplerState* const* samplers) {
    SetSamplers(kPixelStage, startSlot, count, samplers);
}

// Hands out the bound buffers with a reference added to each non-null one, which the caller must
// release. Empty slots come back as null, so old pointers in the caller's array are overwritten.
// If the range is bad, the array is left as it was.
void GlDeviceContext::GetConstantBuffers(StageIndex stage, std::uint32_t startSlot, std::uint32_t count,
                                         Buffer** buffers) {
    if (!SlotsInRange(startSlot, count, kConstantBufferSlots, "constant buffer") || buffers == nullptr) {
        return;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        buffers[i] = m_stages[stage].constantBuffers[startSlot + i];
        if (buffers[i] != nullptr) {
            buffers[i]->AddRef();
        }
    }
}

void GlDeviceContext::VSGetConstantBuffers(std::uint32_t startSlot, std::uint32_t count, Buffer** buffers) {
    GetConstantBuffers(kVertexStage, startSlot, count, buffers);
}
void GlDeviceContext::PSGetConstantBuffers(std::uint32_t startSlot, std::uint32_t count, Buffer** buffers) {
    GetConstantBuffers(kPixelStage, startSlot, count, buffers);
}

void GlDeviceContext::PSGetShaderResources(std::uint32_t startSlot, std::uint32_t count, ShaderResourceView** views) {
    if (!SlotsInRange(startSlot, count, kShaderResourceSlots, "shader resource") || views == nullptr) {
        return;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        views[i] = m_stages[kPixelStage].views[startSlot + i];
        if (views[i] != nullptr) {
            // The caller owns this reference, so the view stays alive even if the slot is later
            // rebound.
            views[i]->AddRef();
        }
    }
}

void GlDeviceContext::PSGetSamplers(std::uint32_t startSlot, std::uint32_t count, SamplerState** samplers) {
    if (!SlotsInRange(startSlot, count, kSamplerSlots, "sampler") || samplers == nullptr) {
        return;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        samplers[i] = m_stages[kPixelStage].samplers[startSlot + i];
        if (samplers[i] != nullptr) {
            // As with the other getters, the caller has to release what it receives.
            samplers[i]->AddRef();
        }
    }
}

void GlDeviceContext::RSSetState(RasterizerState* state) {
    m_statesDirty |= Rebind(m_rasterizerState, static_cast<GlRasterizerState*>(state));
}

void GlDeviceContext::RSSetViewports(std::uint32_t count, const Viewport* viewports) {
    // An empty call keeps the current viewport rather than clearing it.
    if (count == 0 || viewports == nullptr) {
        return;
    }
    // Only the first viewport is used; ApplyViewport sets viewport index 0 alone.
    m_viewport = viewports[0];
    m_viewportDirty = true;
}

void GlDeviceContext::OMSetRenderTargets(std::uint32_t count, RenderTargetView* const* views,
                                         DepthStencilView* depth) {
    if (count > 1) {
        platform::DebugOutput("graphics: one render target at a time is supported; the others are not bound\n");
    }
    // A zero count or a null array unbinds the colour target, which leaves a depth-only pass when
    // a depth view is given.
    RenderTargetView* colour = count > 0 && views != nullptr ? views[0] : nullptr;
    Rebind(m_renderTarget, static_cast<GlRenderTargetView*>(colour));
    Rebind(m_depthStencil, static_cast<GlDepthStencilView*>(depth));
    m_core->MakeCurrent();
    AttachTargets();
    // The vertical flip in ApplyViewport depends on the height of the target, so a new target
    // needs the viewport worked out again even if the caller's numbers stay the same.
    m_viewportDirty = true;
}

// Makes the main framebuffer's attachments match the bound views. OMSetRenderTargets and
// ClearState call it after changing the views, with the context already current.
void GlDeviceContext::AttachTargets() {
    Attach(m_framebuffer, GL_COLOR_ATTACHMENT0, m_renderTarget != nullptr ? m_renderTarget->GetTexture() : nullptr,
           m_renderTarget != nullptr ? m_renderTarget->MipSlice() : 0);
    // Clears both depth and stencil before anything is attached. Going from a packed format to a
    // depth-only one would otherwise replace the depth image and leave the old texture on the
    // stencil point.
    glNamedFramebufferTexture(m_framebuffer, GL_DEPTH_STENCIL_ATTACHMENT, 0, 0);
    if (m_depthStencil != nullptr) {
        GlTexture* texture = m_depthStencil->GetTexture();
        Attach(m_framebuffer, DepthAttachmentOf(texture), texture, m_depthStencil->MipSlice());
    }
    // With no colour target the draw buffer is set to none, so that fragments are not directed at
    // an empty attachment.
    glNamedFramebufferDrawBuffer(m_framebuffer, m_renderTarget != nullptr ? GL_COLOR_ATTACHMENT0 : GL_NONE);
}

void GlDeviceContext::OMSetDepthStencilState(DepthStencilState* state, std::uint32_t stencilRef) {
    m_statesDirty |= Rebind(m_depthStencilState, static_cast<GlDepthStencilState*>(state));
    // The reference value is not part of the state object, so a change to it alone has to raise
    // the flag too.
    m_statesDirty |= m_stencilRef != stencilRef;
    m_stencilRef = stencilRef;
}

void GlDeviceContext::OMSetBlendState(BlendState* state, const float blendFactor[4], std::uint32_t sampleMask) {
    m_statesDirty |= Rebind(m_blendState, static_cast<GlBlendState*>(state));
    const float one[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // A null factor means all ones, the same value ClearState restores.
    std::memcpy(m_blendFactor, blendFactor != nullptr ? blendFactor : one, sizeof m_blendFactor);
    m_sampleMask = sampleMask;
    m_statesDirty = true;
}

// Finds a framebuffer through which the given mip of a texture can be cleared. If that mip is
// already bound for the same use, the main framebuffer serves as it is; otherwise the image is
// attached to the scratch one. The scratch attachments last only until the next call that needs
// them, so the result must be used at once.
GLuint GlDeviceContext::FramebufferFor(GlTexture* texture, std::uint32_t mip, GLenum attachment) {
    if (attachment == GL_COLOR_ATTACHMENT0 && m_renderTarget != nullptr && m_renderTarget->GetTexture() == texture &&
        m_renderTarget->MipSlice() == mip) {
        return m_framebuffer;
    }
    if (attachment != GL_COLOR_ATTACHMENT0 && m_depthStencil != nullptr && m_depthStencil->GetTexture() == texture &&
        m_depthStencil->MipSlice() == mip) {
        return m_framebuffer;
    }
    // A view that is not bound is cleared through a framebuffer of its own.
    glNamedFramebufferTexture(m_scratchFramebuffer, GL_COLOR_ATTACHMENT0, 0, 0);
    glNamedFramebufferTexture(m_scratchFramebuffer, GL_DEPTH_STENCIL_ATTACHMENT, 0, 0);
    Attach(m_scratchFramebuffer, attachment, texture, mip);
    return m_scratchFramebuffer;
}

// OpenGL clears obey the write masks and the scissor test, while clears in this layer cover the
// whole view. This opens whatever the applied record says is closed and updates the record to
// match. The bound state objects are untouched, so the next draw finds the difference and puts
// their masks back.
void GlDeviceContext::OpenMasksForClear() {
    // Points into the applied record itself, so the fill below updates what ApplyStates will
    // compare against. Target 0 is enough because clears write colour buffer 0 only.
    GLboolean* colourMask = m_appliedBlend.targets[0].mask;
    if (std::count(colourMask, colourMask + 4, GL_TRUE) != 4) {
        glColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        std::fill(colourMask, colourMask + 4, GL_TRUE);
    }
    if (m_appliedDepthStencil.depthWrite != GL_TRUE) {
        glDepthMask(GL_TRUE);
        m_appliedDepthStencil.depthWrite = GL_TRUE;
    }
    if (m_appliedDepthStencil.writeMask != 0xFF) {
        glStencilMask(0xFF);
        m_appliedDepthStencil.writeMask = 0xFF;
    }
    if (m_appliedRasterizer.scissor) {
        glDisable(GL_SCISSOR_TEST);
        m_appliedRasterizer.scissor = false;
        // The core is told of scissor changes here and in ApplyStates; a new place that switches
        // the test must tell it as well.
        m_core->SetScissorEnabled(false);
    }
    // Without this, a draw after the clear could skip ApplyStates and run with the masks still
    // open.
    m_statesDirty = true;
}

void GlDeviceContext::ClearRenderTargetView(RenderTargetView* view, const float rgba[4]) {
    if (view == nullptr || rgba == nullptr) {
        return;
    }
    m_core->MakeCurrent();
    auto* target = static_cast<GlRenderTargetView*>(view);
    const GLuint framebuffer = FramebufferFor(target->GetTexture(), target->MipSlice(), GL_COLOR_ATTACHMENT0);
    OpenMasksForClear();
    // The main framebuffer had its draw buffer set by AttachTargets; the scratch one has to be
    // pointed at its colour attachment here.
    if (framebuffer == m_scratchFramebuffer) {
        glNamedFramebufferDrawBuffer(framebuffer, GL_COLOR_ATTACHMENT0);
    }
    glClearNamedFramebufferfv(framebuffer, GL_COLOR, 0, rgba);
}

// Clears depth, stencil or both, as far as the format allows. Asking for both on a depth-only
// format clears the depth, and asking for stencil alone on such a format does nothing.
void GlDeviceContext::ClearDepthStencilView(DepthStencilView* view, std::uint32_t clearFlags, float depth,
                                            std::uint8_t stencil) {
    if (view == nullptr || (clearFlags & (kClearDepth | kClearStencil)) == 0) {
        return;
    }
    m_core->MakeCurrent();
    GlTexture* texture = static_cast<GlDepthStencilView*>(view)->GetTexture();
    const GLenum attachment = DepthAttachmentOf(texture);
    const GLuint framebuffer = FramebufferFor(texture, static_cast<GlDepthStencilView*>(view)->MipSlice(), attachment);
    OpenMasksForClear();
    const bool hasStencil = attachment == GL_DEPTH_STENCIL_ATTACHMENT;
    if ((clearFlags & kClearDepth) != 0 && (clearFlags & kClearStencil) != 0 && hasStencil) {
        // Clears both parts of a packed format in one call.
        glClearNamedFramebufferfi(framebuffer, GL_DEPTH_STENCIL, 0, depth, stencil);
    } else if ((clearFlags & kClearDepth) != 0) {
        glClearNamedFramebufferfv(framebuffer, GL_DEPTH, 0, &depth);
    } else if (hasStencil) {
        // The call reads a GLint through a pointer, so the 8-bit value is widened into a variable
        // of that type first.
        const GLint value = stencil;
        glClearNamedFramebufferiv(framebuffer, GL_STENCIL, 0, &value);
    }
}

Result GlDeviceContext::Map(Resource* resource, std::uint32_t subresource, MapType type, std::uint32_t,
                            MappedSubresource* mapped) {
    // Textures cannot be mapped, and a buffer has subresource 0 only; their data goes through
    // UpdateSubresource instead. The unnamed flags argument is ignored.
    if (resource == nullptr || !resource->IsBuffer() || subresource != 0) {
        return kInvalidArg;
    }
    return static_cast<GlBuffer*>(resource)->Map(type, mapped);
}

void GlDeviceContext::Unmap(Resource* resource, std::uint32_t subresource) {
    if (resource != nullptr && resource->IsBuffer() && subresource == 0) {
        static_cast<GlBuffer*>(resource)->Unmap();
    }
}

void GlDeviceContext::UpdateSubresource(Resource* resource, std::uint32_t subresource, const Box* box,
                                        const void* data, std::uint32_t rowPitch, std::uint32_t depthPitch) {
    if (resource == nullptr) {
        return;
    }
    // Buffers are linear, so the row and depth pitches are passed on for textures only.
    if (resource->IsBuffer()) {
        if (subresource == 0) {
            static_cast<GlBuffer*>(resource)->Update(box, data);
        }
        return;
    }
    static_cast<GlTexture*>(resource)->Update(subresource, box, data, rowPitch, depthPitch);
}

void GlDeviceContext::GenerateMips(ShaderResourceView* view) {
    if (view == nullptr) {
        return;
    }
    GlTexture* texture = static_cast<GlShaderResourceView*>(view)->GetTexture();
    const TextureDesc desc = texture->GetDesc();
    // Nothing is done unless the texture was created for mip generation, has a second level to
    // fill and is uncompressed, as OpenGL cannot be relied on to build mips for compressed
    // formats.
    if ((desc.miscFlags & kMiscGenerateMips) == 0 || desc.mipLevels < 2 || texture->GlFormat().compressed) {
        return;
    }
    m_core->MakeCurrent();
    glGenerateTextureMipmap(static_cast<GlShaderResourceView*>(view)->TextureName());
}

void GlDeviceContext::ApplyViewport() {
    // The layer's viewport is measured from the top of the target; OpenGL's from the bottom.
    float targetHeight = m_viewport.topLeftY + m_viewport.height;
    GlTexture* target = m_renderTarget != nullptr ? m_renderTarget->GetTexture()
                        : m_depthStencil != nullptr ? m_depthStencil->GetTexture()
                                                    : nullptr;
    if (target != nullptr) {
        const std::uint32_t mip = m_renderTarget != nullptr ? m_renderTarget->MipSlice() : m_depthStencil->MipSlice();
        // Uses the height of the bound mip, not of the whole texture: 256 at mip 3 gives 32. A
        // height of 4 at mip 3 would shift down to 0, so it is held at 1.
        targetHeight = static_cast<float>(std::max(1u, target->GetDesc().height >> mip));
    }
    // The lower edge is the target height minus the viewport's top and height. On a 720-high
    // target, a viewport at y 100 with height 200 starts at 720 - 100 - 200 = 420 from the bottom.
    glViewportIndexedf(0, m_viewport.topLeftX, targetHeight - m_viewport.topLeftY - m_viewport.height,
                       m_viewport.width, m_viewport.height);
    glDepthRangeIndexed(0, m_viewport.minDepth, m_viewport.maxDepth);
    m_viewportDirty = false;
}

// Compares the wanted blend, depth-stencil and rasterizer state with the applied record and sends
// the differences. A null state object stands for the defaults. Each record is overwritten only
// after its group has been compared, because the tests read the old values from it.
void GlDeviceContext::ApplyStates() {
    static const GlBlend kDefaultBlend;
    static const GlDepthStencil kDefaultDepthStencil;
    static const GlRasterizer kDefaultRasterizer;
    const GlBlend& blend = m_blendState != nullptr ? m_blendState->Gl() : kDefaultBlend;
    if (!(blend == m_appliedBlend)) {
        if (blend.alphaToCoverage != m_appliedBlend.alphaToCoverage) {
            blend.alphaToCoverage ? glEnable(GL_SAMPLE_ALPHA_TO_COVERAGE) : glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
        }
        for (GLuint i = 0; i < kMaxRenderTargets; ++i) {
            const GlBlendTarget& want = blend.targets[i];
            const GlBlendTarget& have = m_appliedBlend.targets[i];
            // Targets are compared one by one, so changing one target's blending does not resend
            // the others.
            if (want == have) {
                continue;
            }
            if (want.enable != have.enable) {
                want.enable ? glEnablei(GL_BLEND, i) : glDisablei(GL_BLEND, i);
            }
            glBlendFuncSeparatei(i, want.srcColor, want.dstColor, want.srcAlpha, want.dstAlpha);
            glBlendEquationSeparatei(i, want.opColor, want.opAlpha);
            glColorMaski(i, want.mask[0], want.mask[1], want.mask[2], want.mask[3]);
        }
        m_appliedBlend = blend;
    }
    if (std::memcmp(m_blendFactor, m_appliedBlendFactor, sizeof m_blendFactor) != 0) {
        glBlendColor(m_blendFactor[0], m_blendFactor[1], m_blendFactor[2], m_blendFactor[3]);
        std::memcpy(m_appliedBlendFactor, m_blendFactor, sizeof m_blendFactor);
    }
    if (m_sampleMask != m_appliedSampleMask) {
        if (m_core->Capabilities().sampleMask) {
            m_sampleMask == 0xFFFFFFFFu ? glDisable(GL_SAMPLE_MASK) : glEnable(GL_SAMPLE_MASK);
        }
        glSampleMaski(0, m_sampleMask);
        m_appliedSampleMask = m_sampleMask;
    }

    const GlDepthStencil& depth = m_depthStencilState != nullptr ? m_depthStencilState->Gl() : kDefaultDepthStencil;
    // A reference to the record, not a copy: assigning to the record any earlier than the end of
    // this block would make the remaining comparisons see no change.
    const GlDepthStencil& had = m_appliedDepthStencil;
    if (!(depth == had) || m_stencilRef != m_appliedStencilRef) {
        if (depth.depthTest != had.depthTest) {
            depth.depthTest ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
        }
        if (depth.depthWrite != had.depthWrite) {
            glDepthMask(depth.depthWrite);
        }
        if (depth.depthFunc != had.depthFunc) {
            glDepthFunc(depth.depthFunc);
        }
        if (depth.stencilTest != had.stencilTest) {
            depth.stencilTest ? glEnable(GL_STENCIL_TEST) : glDisable(GL_STENCIL_TEST);
        }
        const auto ref = static_cast<GLint>(m_stencilRef);
        // OpenGL takes the function, reference and read mask together, so a new reference or mask
        // has to be sent for both faces even if their functions are unchanged.
        const bool refChanged = m_stencilRef != m_appliedStencilRef || depth.readMask != had.readMask;
        if (refChanged || depth.front.func != had.front.func) {
            glStencilFuncSeparate(GL_FRONT, depth.front.func, ref, depth.readMask);
        }
        if (refChanged || depth.back.func != had.back.func) {
            glStencilFuncSeparate(GL_BACK, depth.back.func, ref, depth.readMask);
        }
        if (!(depth.front == had.front)) {
            glStencilOpSeparate(GL_FRONT, depth.front.fail, depth.front.depthFail, depth.front.pass);
        }
        if (!(depth.back == had.back)) {
            glStencilOpSeparate(GL_BACK, depth.back.fail, depth.back.depthFail, depth.back.pass);
        }
        if (depth.writeMask != had.writeMask) {
            glStencilMask(depth.writeMask);
        }
        m_appliedDepthStencil = depth;
        m_appliedStencilRef = m_stencilRef;
    }

    const GlRasterizer& raster = m_rasterizerState != nullptr ? m_rasterizerState->Gl() : kDefaultRasterizer;
    const GlRasterizer& was = m_appliedRasterizer;
    if (!(raster == was)) {
        if (raster.polygonMode != was.polygonMode) {
            glPolygonMode(GL_FRONT_AND_BACK, raster.polygonMode);
        }
        if (raster.cull != was.cull) {
            raster.cull ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
        }
        if (raster.cullFace != was.cullFace) {
            glCullFace(raster.cullFace);
        }
        if (raster.frontFace != was.frontFace) {
            glFrontFace(raster.frontFace);
        }
        // Without support for the enum this change is only recorded; PrepareDraw passes the
        // recorded value to the shader instead.
        if (raster.depthClamp != was.depthClamp && m_core->Capabilities().depthClamp) {
            raster.depthClamp ? glEnable(GL_DEPTH_CLAMP) : glDisable(GL_DEPTH_CLAMP);
        }
        if (raster.scissor != was.scissor) {
            raster.scissor ? glEnable(GL_SCISSOR_TEST) : glDisable(GL_SCISSOR_TEST);
            m_core->SetScissorEnabled(raster.scissor);
        }
        if (raster.depthBias != was.depthBias || raster.slopeScaledDepthBias != was.slopeScaledDepthBias) {
            // Either term alone is enough to need the offset. With both at zero it is switched
            // off.
            const bool bias = raster.depthBias != 0.0f || raster.slopeScaledDepthBias != 0.0f;
            bias ? glEnable(GL_POLYGON_OFFSET_FILL) : glDisable(GL_POLYGON_OFFSET_FILL);
            // OpenGL takes the slope factor first and the constant units second.
            glPolygonOffset(raster.slopeScaledDepthBias, raster.depthBias);
        }
        m_appliedRasterizer = raster;
    }
    m_statesDirty = false;
}

// OpenGL samples through units that hold a texture and a sampler together, while this layer binds
// them in separate slots. Each pair the shader reports gets a unit by its position in the list. If
// a shader reads texture slot 0 with samplers 0 and 1, pairs 0 and 1 take two units, both holding
// the view from slot 0.
void GlDeviceContext::ApplyTextures() {
    const GlShaderBase* stages[kStageCount] = {m_vertexShader, m_pixelShader};
    for (int stage = 0; stage < kStageCount; ++stage) {
        if (stages[stage] == nullptr) {
            continue;
        }
        const auto& pairs = stages[stage]->Reflection().textureSamplers;
        for (std::size_t k = 0; k < pairs.size(); ++k) {
            const GLuint unit = bytecode::TextureUnit(static_cast<bytecode::Stage>(stage), static_cast<std::uint32_t>(k));
            const GlShaderResourceView* view = m_stages[stage].views[pairs[k].textureSlot];
            const GlSamplerState* sampler =
                pairs[k].samplerSlot >= 0 ? m_stages[stage].samplers[pairs[k].samplerSlot] : nullptr;
            const GLuint texture = view != nullptr ? view->TextureName() : 0;
            const GLuint samplerName = sampler != nullptr ? sampler->Name() : m_defaultSampler;
            if (m_unitTextures[unit] != texture) {
                glBindTextureUnit(unit, texture);
                m_unitTextures[unit] = texture;
            }
            if (m_unitSamplers[unit] != samplerName) {
                glBindSampler(unit, samplerName);
                m_unitSamplers[unit] = samplerName;
            }
        }
    }
    m_texturesDirty = false;
}

// Brings OpenGL in line with the recorded state and returns false when nothing can be drawn. The
// order matters: the program decides the texture pairs, the vertex array must be known before
// buffers are attached to it, and the shader depth clamp reads what ApplyStates has just recorded.
bool GlDeviceContext::PrepareDraw() {
    if (m_vertexShader == nullptr) {
        return false;
    }
    m_core->MakeCurrent();
    // If texture 7 is deleted and its name goes to a new texture, a unit recorded as holding 7
    // would look up to date and the bind would be skipped, although the deletion had emptied the
    // unit.
    if (m_core->Deletions() != m_seenDeletions) {
        // Names may have been reused: forget what OpenGL was last given.
        m_seenDeletions = m_core->Deletions();
        // These values are meant to match no live name, so the comparisons that follow fail and
        // everything is bound again.
        m_program = ~0u;
        m_boundVertexArray = 0;
        std::fill(std::begin(m_unitTextures), std::end(m_unitTextures), ~0u);
        std::fill(std::begin(m_unitSamplers), std::end(m_unitSamplers), ~0u);
        m_programDirty = m_vertexBuffersDirty = m_texturesDirty = true;
    }
    if (m_programDirty) {
        const GLuint program = m_core->ProgramFor(m_vertexShader, m_pixelShader);
        if (program != m_program) {
            glUseProgram(program);
            m_program = program;
        }
        m_programDirty = false;
        // Another shader pair can list its textures in another order, so the units have to be
        // filled again even though the views are unchanged.
        m_texturesDirty = true;
    }
    // Program 0 means there is nothing to draw with. The dirty flag is already cleared, so the
    // lookup is not repeated until a shader changes or the core's deletion count moves.
    if (m_program == 0) {
        return false;
    }
    const GLuint vertexArray = m_inputLayout != nullptr ? m_inputLayout->VertexArray() : m_emptyVertexArray;
    if (vertexArray != m_boundVertexArray) {
        glBindVertexArray(vertexArray);
        m_boundVertexArray = vertexArray;
        // Buffer attachments are stored in each vertex array, so the one just bound may still hold
        // buffers from its last use.
        m_vertexBuffersDirty = true;
    }
    if (m_vertexBuffersDirty) {
        const std::uint32_t mask = m_inputLayout != nullptr ? m_inputLayout->SlotMask() : 0;
        for (GLuint slot = 0; slot < kVertexBufferSlots; ++slot) {
            // Only slots the layout reads are attached: a mask of 5 (binary 101) covers slots 0
            // and 2. A slot with no buffer is given name 0, which removes any old one.
            if ((mask & (1u << slot)) != 0) {
                const GlBuffer* buffer = m_vertexBuffers[slot];
                glVertexArrayVertexBuffer(vertexArray, slot, buffer != nullptr ? buffer->Name() : 0,
                                          static_cast<GLintptr>(m_offsets[slot]), static_cast<GLsizei>(m_strides[slot]));
            }
        }
        glVertexArrayElementBuffer(vertexArray, m_indexBuffer != nullptr ? m_indexBuffer->Name() : 0);
        m_vertexBuffersDirty = false;
    }
    if (m_texturesDirty) {
        ApplyTextures();
    }
    if (m_statesDirty) {
        ApplyStates();
    }
    if (!m_core->Capabilities().depthClamp) {
        // The program keeps its own record of the uniform: this sets it only when it changes.
        m_core->ClampDepthInShader(m_program, m_appliedRasterizer.depthClamp);
    }
    if (m_viewportDirty) {
        ApplyViewport();
    }
    return true;
}

void GlDeviceContext::Draw(std::uint32_t vertexCount, std::uint32_t startVertex) {
    // The zero test comes first, so an empty draw does not touch OpenGL or the dirty flags.
    if (vertexCount == 0 || !PrepareDraw()) {
        return;
    }
    glDrawArrays(m_mode, static_cast<GLint>(startVertex), static_cast<GLsizei>(vertexCount));
}

void GlDeviceContext::DrawIndexed(std::uint32_t indexCount, std::uint32_t startIndex, std::int32_t baseVertex) {
    if (indexCount == 0 || m_indexBuffer == nullptr || !PrepareDraw()) {
        return;
    }
    const bool wide = m_indexFormat == Format::R32_UInt;
    // OpenGL wants a byte offset into the index buffer. With a buffer offset of 64 and start index
    // 10, 16-bit indices give 64 + 20 = 84 and 32-bit ones 64 + 40 = 104. Widening before the
    // multiplication avoids a 32-bit overflow where pointers are 64-bit.
    const std::uintptr_t offset = m_indexOffset + static_cast<std::uintptr_t>(startIndex) * (wide ? 4u : 2u);
    glDrawElementsBaseVertex(m_mode, static_cast<GLsizei>(indexCount), wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                             reinterpret_cast<const void*>(offset), baseVertex);
}

// Releases everything bound and returns the wanted state to its defaults. Bindings are removed
// from OpenGL here, but fixed-function state is not sent: the applied record still says what
// OpenGL holds, and the next draw works out the difference.
void GlDeviceContext::ClearState() {
    for (StageBindings& stage : m_stages) {
        for (auto*& buffer : stage.constantBuffers) {
            Rebind(buffer, static_cast<GlBuffer*>(nullptr));
        }
        for (auto*& view : stage.views) {
            Rebind(view, static_cast<GlShaderResourceView*>(nullptr));
        }
        for (auto*& sampler : stage.samplers) {
            Rebind(sampler, static_cast<GlSamplerState*>(nullptr));
        }
    }
    for (auto*& buffer : m_vertexBuffers) {
        Rebind(buffer, static_cast<GlBuffer*>(nullptr));
    }
    Rebind(m_indexBuffer, static_cast<GlBuffer*>(nullptr));
    Rebind(m_inputLayout, static_cast<GlInputLayout*>(nullptr));
    Rebind(m_vertexShader, static_cast<GlVertexShader*>(nullptr));
    Rebind(m_pixelShader, static_cast<GlPixelShader*>(nullptr));
    Rebind(m_blendState, static_cast<GlBlendState*>(nullptr));
    Rebind(m_depthStencilState, static_cast<GlDepthStencilState*>(nullptr));
    Rebind(m_rasterizerState, static_cast<GlRasterizerState*>(nullptr));
    Rebind(m_renderTarget, static_cast<GlRenderTargetView*>(nullptr));
    Rebind(m_depthStencil, static_cast<GlDepthStencilView*>(nullptr));
    m_core->MakeCurrent();
    // Covers the uniform binding points of both stages. No record of them is kept apart from the
    // slots emptied above, so they are reset without a test.
    for (GLuint binding = 0; binding < 2 * kConstantBufferSlots; ++binding) {
        glBindBufferBase(GL_UNIFORM_BUFFER, binding, 0);
    }
    for (GLuint unit = 0; unit < 2 * bytecode::kTextureUnitsPerStage; ++unit) {
        if (m_unitTextures[unit] != 0) {
            glBindTextureUnit(unit, 0);
            m_unitTextures[unit] = 0;
        }
    }
    glBindVertexArray(m_emptyVertexArray);
    m_boundVertexArray = m_emptyVertexArray;
    glUseProgram(0);
    m_program = 0;
    // Runs after the views have been set to null, so it detaches the images from the main
    // framebuffer.
    AttachTargets();
    m_mode = GL_TRIANGLES;
    m_stencilRef = 0;
    m_sampleMask = 0xFFFFFFFFu;
    m_blendFactor[0] = m_blendFactor[1] = m_blendFactor[2] = m_blendFactor[3] = 1.0f;
    m_viewport = Viewport{};
    // All flags are raised so that the next draw rebuilds its state from the cleared slots rather
    // than from what was there before.
    m_programDirty = m_vertexBuffersDirty = m_texturesDirty = m_statesDirty = m_viewportDirty = true;
}

} // namespace gpu
