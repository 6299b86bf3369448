/*
 * Turns a sampler description into an OpenGL sampler object. The constructor only stores the
 * description; Initialise decodes its filter bits, refuses what is invalid or beyond the context's
 * capabilities, and only then creates the name and sets its parameters. Every refusal therefore
 * comes before any OpenGL call and leaves the name at 0.
 */
#include "gpu/gl/gl_objects.h"

#include "gpu/description_rules.h"
#include "platform/console.h"

#include <algorithm>

namespace gpu {
namespace {

constexpr GLenum kInvalid = kInvalidGlValue;

// Sampler states where the context may lack border and mirror-once addressing and a level-of-detail
// bias (WebGL 2): addressing it lacks is refused, a bias it lacks is reported and left out.
GLenum AddressModeOf(AddressMode mode) {
    switch (mode) {
    case AddressMode::Wrap: return GL_REPEAT;
    case AddressMode::Mirror: return GL_MIRRORED_REPEAT;
    case AddressMode::Clamp: return GL_CLAMP_TO_EDGE;
    case AddressMode::Border: return GL_CLAMP_TO_BORDER;
    case AddressMode::MirrorOnce: return GL_MIRROR_CLAMP_TO_EDGE;
    }
    // Reached by values outside the enumeration, which Initialise then refuses.
    return kInvalid;
}

} // namespace

GlSamplerState::GlSamplerState(GlCore* core, const SamplerDesc& desc) : m_core(core), m_desc(desc) {}

// After a failed Initialise the name is still 0, which glDeleteSamplers ignores.
GlSamplerState::~GlSamplerState() {
    m_core->MakeCurrent();
    m_core->NoteDeletion();
    glDeleteSamplers(1, &m_name);
}

Result GlSamplerState::Initialise() {
    // The filter is a set of bits, and the anisotropic one makes all three filters linear whatever
    // the others say. For example, 0x94 is comparison (0x80) with linear minification (0x10) and
    // magnification (0x04) but nearest mip, giving GL_LINEAR_MIPMAP_NEAREST and GL_LINEAR.
    const auto filter = static_cast<std::uint32_t>(m_desc.filter);
    const bool anisotropic = (filter & 0x40) != 0;
    const bool comparison = (filter & 0x80) != 0;
    const bool minLinear = anisotropic || (filter & 0x10) != 0;
    const bool magLinear = anisotropic || (filter & 0x04) != 0;
    const bool mipLinear = anisotropic || (filter & 0x01) != 0;
    // 0xD5 joins the five bits tested above, so a stray bit such as 0x02 is refused.
    if ((filter & ~0xD5u) != 0) {
        return kInvalidArg;
    }
    const GLenum u = AddressModeOf(m_desc.addressU);
    const GLenum v = AddressModeOf(m_desc.addressV);
    const GLenum w = AddressModeOf(m_desc.addressW);
    // The comparison function is checked only when the filter compares; otherwise it is never
    // used.
    if (!HasValidRanges(m_desc) || u == kInvalid || v == kInvalid || w == kInvalid ||
        (comparison && CompareFunction(m_desc.comparisonFunc) == kInvalid)) {
        return kInvalidArg;
    }
    const GlCapabilities& caps = m_core->Capabilities();
    const auto lacks = [&](GLenum mode) {
        return (mode == GL_CLAMP_TO_BORDER && !caps.borderAddressing) ||
               (mode == GL_MIRROR_CLAMP_TO_EDGE && !caps.mirrorOnceAddressing);
    };
    // The description is valid here but the context cannot honour it, hence a different result
    // from the checks above.
    if (lacks(u) || lacks(v) || lacks(w)) {
        platform::DebugOutput("graphics: this context has no border or mirror-once addressing\n");
        return kNotSupported;
    }
    if (m_desc.mipLodBias != 0.0f && !caps.lodBias) {
        platform::DebugOutput("graphics: this context has no level-of-detail bias; the sampler samples without it\n");
    }
    m_core->MakeCurrent();
    glCreateSamplers(1, &m_name);
    const GLenum minFilter = minLinear ? (mipLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST)
                                       : (mipLinear ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST);
    glSamplerParameteri(m_name, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
    glSamplerParameteri(m_name, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
    glSamplerParameteri(m_name, GL_TEXTURE_WRAP_S, static_cast<GLint>(u));
    glSamplerParameteri(m_name, GL_TEXTURE_WRAP_T, static_cast<GLint>(v));
    glSamplerParameteri(m_name, GL_TEXTURE_WRAP_R, static_cast<GLint>(w));
    if (caps.lodBias) {
        glSamplerParameterf(m_name, GL_TEXTURE_LOD_BIAS, m_desc.mipLodBias);
    }
    glSamplerParameterf(m_name, GL_TEXTURE_MIN_LOD, m_desc.minLod);
    // Caps an open-ended range: a maxLod of FLT_MAX becomes 1000, OpenGL's own default maximum.
    glSamplerParameterf(m_name, GL_TEXTURE_MAX_LOD, std::min(m_desc.maxLod, 1000.0f));
    if (caps.borderAddressing) {
        glSamplerParameterfv(m_name, GL_TEXTURE_BORDER_COLOR, m_desc.borderColor);
    }
    // An anisotropy of 0 is raised to 1, since OpenGL rejects values below 1.
    if (anisotropic) {
        // In the browser, refused (and reported by it) where EXT_texture_filter_anisotropic is
        // missing; the sampler then filters trilinearly.
        glSamplerParameterf(m_name, GL_TEXTURE_MAX_ANISOTROPY, static_cast<float>(std::max(1u, m_desc.maxAnisotropy)));
    }
    // Without the comparison bit the new sampler keeps OpenGL's default compare mode, GL_NONE, and
    // returns plain texel values.
    if (comparison) {
        glSamplerParameteri(m_name, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glSamplerParameteri(m_name, GL_TEXTURE_COMPARE_FUNC, static_cast<GLint>(CompareFunction(m_desc.comparisonFunc)));
    }
    return kOk;
}

} // namespace gpu
