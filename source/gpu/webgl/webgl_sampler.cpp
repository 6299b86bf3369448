/*
 * Turns a sampler description into a WebGL 2 sampler object. The constructor just stores the
 * description; Initialise unpacks the filter bits, maps the address modes, checks the lot and then
 * creates and fills the GL sampler. Malformed descriptions come back as invalid arguments and
 * valid addressing that WebGL 2 lacks as not supported, both before a GL name is made.
 */
#include "gpu/gl/gl_objects.h"

#include "platform/console.h"

#include <algorithm>

// Sampler states on WebGL 2, which has neither border colours nor a level-of-detail bias, and
// takes anisotropy only through EXT_texture_filter_anisotropic.
namespace gpu {
namespace {

// Has three outcomes: a GL mode, 0 for a known mode that WebGL 2 lacks, and kInvalidGlValue for a
// value outside the enum. Initialise gives the last two different result codes.
GLenum AddressModeOf(AddressMode mode) {
    switch (mode) {
    case AddressMode::Wrap: return GL_REPEAT;
    case AddressMode::Mirror: return GL_MIRRORED_REPEAT;
    case AddressMode::Clamp: return GL_CLAMP_TO_EDGE;
    case AddressMode::Border:
    case AddressMode::MirrorOnce: return 0; // no such addressing in WebGL 2
    }
    return kInvalidGlValue;
}

} // namespace

GlSamplerState::GlSamplerState(GlCore* core, const SamplerDesc& desc) : m_core(core), m_desc(desc) {}

GlSamplerState::~GlSamplerState() {
    m_core->MakeCurrent();
    m_core->NoteDeletion();
    glDeleteSamplers(1, &m_name);
}

Result GlSamplerState::Initialise() {
    const auto filter = static_cast<std::uint32_t>(m_desc.filter);
    const bool anisotropic = (filter & 0x40) != 0;
    const bool comparison = (filter & 0x80) != 0;
    const bool minLinear = anisotropic || (filter & 0x10) != 0;
    const bool magLinear = anisotropic || (filter & 0x04) != 0;
    const bool mipLinear = anisotropic || (filter & 0x01) != 0;
    // The mask is the sum of the five bits read above (0x80, 0x40, 0x10, 0x04, 0x01): 0x15 passes
    // as linear in all three places, 0x02 is refused.
    if ((filter & ~0xD5u) != 0) {
        return kInvalidArg;
    }
    const GLenum u = AddressModeOf(m_desc.addressU);
    const GLenum v = AddressModeOf(m_desc.addressV);
    const GLenum w = AddressModeOf(m_desc.addressW);
    if (u == kInvalidGlValue || v == kInvalidGlValue || w == kInvalidGlValue || m_desc.maxAnisotropy > 16 ||
        (comparison && CompareFunction(m_desc.comparisonFunc) == kInvalidGlValue)) {
        return kInvalidArg;
    }
    if (u == 0 || v == 0 || w == 0) {
        platform::DebugOutput("graphics: WebGL 2 has no border or mirror-once addressing\n");
        return kNotSupported;
    }
    if (m_desc.mipLodBias != 0.0f) {
        platform::DebugOutput("graphics: WebGL 2 has no level-of-detail bias; the sampler samples without it\n");
    }
    m_core->MakeCurrent();
    glCreateSamplers(1, &m_name);
    // Mipmaps take part whichever name is picked: its first half is the filter within a level, its
    // second the choice between levels.
    const GLenum minFilter = minLinear ? (mipLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST)
                                       : (mipLinear ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST);
    glSamplerParameteri(m_name, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
    glSamplerParameteri(m_name, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
    glSamplerParameteri(m_name, GL_TEXTURE_WRAP_S, static_cast<GLint>(u));
    glSamplerParameteri(m_name, GL_TEXTURE_WRAP_T, static_cast<GLint>(v));
    glSamplerParameteri(m_name, GL_TEXTURE_WRAP_R, static_cast<GLint>(w));
    glSamplerParameterf(m_name, GL_TEXTURE_MIN_LOD, m_desc.minLod);
    // A larger limit, such as FLT_MAX, becomes 1000, which is GL's own default.
    glSamplerParameterf(m_name, GL_TEXTURE_MAX_LOD, std::min(m_desc.maxLod, 1000.0f));
    // A maxAnisotropy of 0 passes the check above and becomes 1 here, the least GL takes.
    if (anisotropic) {
        // Refused (and reported by the browser) where EXT_texture_filter_anisotropic is missing;
        // the sampler then filters trilinearly.
        glSamplerParameterf(m_name, GL_TEXTURE_MAX_ANISOTROPY, static_cast<float>(std::max(1u, m_desc.maxAnisotropy)));
    }
    if (comparison) {
        glSamplerParameteri(m_name, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glSamplerParameteri(m_name, GL_TEXTURE_COMPARE_FUNC, static_cast<GLint>(CompareFunction(m_desc.comparisonFunc)));
    }
    return kOk;
}

} // namespace gpu
