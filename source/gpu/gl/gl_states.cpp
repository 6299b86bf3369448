/*
 * Translates blend, depth-stencil and rasterizer descriptions into plain structs of OpenGL values,
 * without making an OpenGL call. Small switch functions map one enum value each and return
 * kInvalid for a value outside the enum; the Translate functions gather these results and return
 * false if one is invalid. The output may then be partly written, so it is only meaningful on
 * true. Blend factors, the depth function and the stencil faces of a disabled feature are not
 * checked and keep what the struct already held.
 */
#include "gpu/gl/gl_objects.h"

namespace gpu {
namespace {

constexpr GLenum kInvalid = kInvalidGlValue;

GLenum BlendFactorOf(BlendFactor factor) {
    switch (factor) {
    case BlendFactor::Zero: return GL_ZERO;
    case BlendFactor::One: return GL_ONE;
    case BlendFactor::SrcColor: return GL_SRC_COLOR;
    case BlendFactor::InvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case BlendFactor::SrcAlpha: return GL_SRC_ALPHA;
    case BlendFactor::InvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case BlendFactor::DestAlpha: return GL_DST_ALPHA;
    case BlendFactor::InvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case BlendFactor::DestColor: return GL_DST_COLOR;
    case BlendFactor::InvDestColor: return GL_ONE_MINUS_DST_COLOR;
    case BlendFactor::SrcAlphaSat: return GL_SRC_ALPHA_SATURATE;
    // The constant blend colour; in an alpha slot OpenGL takes the constant's alpha for it.
    case BlendFactor::BlendFactor: return GL_CONSTANT_COLOR;
    case BlendFactor::InvBlendFactor: return GL_ONE_MINUS_CONSTANT_COLOR;
    }
    return kInvalid;
}

GLenum BlendOpOf(BlendOp op) {
    switch (op) {
    case BlendOp::Add: return GL_FUNC_ADD;
    case BlendOp::Subtract: return GL_FUNC_SUBTRACT;
    case BlendOp::RevSubtract: return GL_FUNC_REVERSE_SUBTRACT;
    case BlendOp::Min: return GL_MIN;
    case BlendOp::Max: return GL_MAX;
    }
    return kInvalid;
}

GLenum StencilOpOf(StencilOp op) {
    switch (op) {
    case StencilOp::Keep: return GL_KEEP;
    case StencilOp::Zero: return GL_ZERO;
    case StencilOp::Replace: return GL_REPLACE;
    // GL_INCR and GL_DECR stop at the ends of the range; the wrapping forms below turn 255 into 0
    // and 0 into 255 in an 8-bit stencil buffer.
    case StencilOp::IncrementSaturate: return GL_INCR;
    case StencilOp::DecrementSaturate: return GL_DECR;
    case StencilOp::Invert: return GL_INVERT;
    case StencilOp::Increment: return GL_INCR_WRAP;
    case StencilOp::Decrement: return GL_DECR_WRAP;
    }
    return kInvalid;
}

// Fills the four fields first and checks them together, so the face is written even when the
// result is false.
bool TranslateFace(const DepthStencilOpDesc& desc, GlStencilFace* face) {
    face->fail = StencilOpOf(desc.stencilFailOp);
    face->depthFail = StencilOpOf(desc.stencilDepthFailOp);
    face->pass = StencilOpOf(desc.stencilPassOp);
    face->func = CompareFunction(desc.stencilFunc);
    return face->fail != kInvalid && face->depthFail != kInvalid && face->pass != kInvalid && face->func != kInvalid;
}

} // namespace

GLenum CompareFunction(Comparison comparison) {
    switch (comparison) {
    case Comparison::Never: return GL_NEVER;
    case Comparison::Less: return GL_LESS;
    case Comparison::Equal: return GL_EQUAL;
    case Comparison::LessEqual: return GL_LEQUAL;
    case Comparison::Greater: return GL_GREATER;
    case Comparison::NotEqual: return GL_NOTEQUAL;
    case Comparison::GreaterEqual: return GL_GEQUAL;
    case Comparison::Always: return GL_ALWAYS;
    }
    return kInvalid;
}

bool TranslateBlend(const BlendDesc& desc, GlBlend* gl) {
    gl->alphaToCoverage = desc.alphaToCoverageEnable;
    for (unsigned i = 0; i < kMaxRenderTargets; ++i) {
        // Without independent blending, entry 0 applies to every target and the other entries are
        // not read.
        const RenderTargetBlendDesc& source = desc.renderTarget[desc.independentBlendEnable ? i : 0];
        GlBlendTarget& target = gl->targets[i];
        target.enable = source.blendEnable;
        // Bits 0 to 3 stand for red, green, blue and alpha: a mask of 0x7 writes colour and leaves
        // alpha alone.
        for (int channel = 0; channel < 4; ++channel) {
            target.mask[channel] = (source.renderTargetWriteMask & (1u << channel)) != 0 ? GL_TRUE : GL_FALSE;
        }
        // The write mask counts without blending too, so it is set before this skip. Starting from
        // a default GlBlend, two descriptions that differ only in unused factors then compare
        // equal.
        if (!source.blendEnable) {
            continue;
        }
        target.srcColor = BlendFactorOf(source.srcBlend);
        target.dstColor = BlendFactorOf(source.destBlend);
        target.opColor = BlendOpOf(source.blendOp);
        target.srcAlpha = BlendFactorOf(source.srcBlendAlpha);
        target.dstAlpha = BlendFactorOf(source.destBlendAlpha);
        target.opAlpha = BlendOpOf(source.blendOpAlpha);
        if (target.srcColor == kInvalid || target.dstColor == kInvalid || target.opColor == kInvalid ||
            target.srcAlpha == kInvalid || target.dstAlpha == kInvalid || target.opAlpha == kInvalid) {
            return false;
        }
    }
    return true;
}

bool TranslateDepthStencil(const DepthStencilDesc& desc, GlDepthStencil* gl) {
    gl->depthTest = desc.depthEnable;
    // OpenGL writes no depth while the depth test is off. Clearing the flag as well makes disabled
    // states agree whatever their write mask.
    gl->depthWrite = desc.depthEnable && desc.depthWriteMask == DepthWriteMask::All ? GL_TRUE : GL_FALSE;
    if (desc.depthWriteMask != DepthWriteMask::Zero && desc.depthWriteMask != DepthWriteMask::All) {
        return false;
    }
    if (desc.depthEnable) {
        gl->depthFunc = CompareFunction(desc.depthFunc);
        if (gl->depthFunc == kInvalid) {
            return false;
        }
    }
    gl->stencilTest = desc.stencilEnable;
    gl->readMask = desc.stencilReadMask;
    gl->writeMask = desc.stencilWriteMask;
    if (desc.stencilEnable) {
        return TranslateFace(desc.frontFace, &gl->front) && TranslateFace(desc.backFace, &gl->back);
    }
    return true;
}

bool TranslateRasterizer(const RasterizerDesc& desc, GlRasterizer* gl) {
    switch (desc.fillMode) {
    case FillMode::Solid: gl->polygonMode = GL_FILL; break;
    case FillMode::Wireframe: gl->polygonMode = GL_LINE; break;
    default: return false;
    }
    // With culling off, cullFace keeps its value, since OpenGL ignores it then.
    switch (desc.cullMode) {
    case CullMode::None: gl->cull = false; break;
    case CullMode::Front: gl->cull = true; gl->cullFace = GL_FRONT; break;
    case CullMode::Back: gl->cull = true; gl->cullFace = GL_BACK; break;
    default: return false;
    }
    gl->frontFace = desc.frontCounterClockwise ? GL_CCW : GL_CW;
    // OpenGL has the opposite switch: clamping depth is what turns off clipping at the near and
    // far planes.
    gl->depthClamp = !desc.depthClipEnable;
    gl->scissor = desc.scissorEnable;
    gl->depthBias = static_cast<float>(desc.depthBias);
    gl->slopeScaledDepthBias = desc.slopeScaledDepthBias;
    return true;
}

} // namespace gpu
