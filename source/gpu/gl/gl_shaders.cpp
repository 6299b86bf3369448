#include "gpu/gl/gl_objects.h"

#include "gpu/shader_translation.h"
#include "platform/console.h"

#include <cctype>
#include <string>

namespace gpu {
namespace {

bool SameSemantic(const char* a, const std::string& upper) {
    std::size_t i = 0;
    for (; a[i] != '\0' && i < upper.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) != upper[i]) {
            return false;
        }
    }
    return a[i] == '\0' && i == upper.size();
}

// Where the context cannot clamp depth (WebGL 2 without EXT_depth_clamp), a draw whose rasterizer
// state clamps instead of clipping at the depth range is kept inside it by its vertex shader: with
// the uniform set, each vertex in front of the eye has its clip-space depth clamped to the range
// (-w..w where depth runs -1..1, 0..w where 0..1), so that no primitive is cut by the near or far plane.
// What is wholly beyond the far plane (the sky) is then drawn at the far depth, as a clamping
// rasterizer draws it; x and y are untouched, so what is covered does not change. Depth within a
// primitive that crosses a plane runs between the clamped values instead of being clamped per
// fragment, which writing gl_FragDepth would do exactly, at the price of early depth tests in
// every draw.
std::string WithDepthClampInShader(const std::string& glsl) {
    // GLSL ES vertex shaders end with depth moved to -w..w; OpenGL 4.5's keep 0..w (glClipControl).
    const char* nearest = BackendShaderTarget() == GlslTarget::Es300 ? "-gl_Position.w" : "0.0";
    const std::size_t main = glsl.find("void main()");
    const std::size_t end = glsl.rfind('}');
    if (main == std::string::npos || end == std::string::npos || end < main) {
        return glsl;
    }
    std::string text = glsl.substr(0, main);
    text += std::string("uniform bool ") + kDepthClampUniform + ";\n\n";
    text += glsl.substr(main, end - main);
    text += std::string("    if (") + kDepthClampUniform + " && gl_Position.w > 0.0) {\n"
            "        gl_Position.z = clamp(gl_Position.z, " + nearest + ", gl_Position.w);\n"
            "    }\n";
    text += glsl.substr(end);
    return text;
}

} // namespace

GlShaderBase::GlShaderBase(GlCore* core, bytecode::Shader reflection)
    : m_core(core), m_reflection(std::move(reflection)) {}

GlShaderBase::~GlShaderBase() {
    if (m_name != 0) {
        m_core->ForgetShader(m_name);
        glDeleteShader(m_name);
    }
}

Result GlShaderBase::Compile(GLenum type) {
    m_core->MakeCurrent();
    m_name = glCreateShader(type);
    const bool clampInShader = type == GL_VERTEX_SHADER && !m_core->Capabilities().depthClamp;
    const std::string glsl = clampInShader ? WithDepthClampInShader(m_reflection.glsl) : m_reflection.glsl;
    const char* text = glsl.c_str();
    glShaderSource(m_name, 1, &text, nullptr);
    glCompileShader(m_name);
    GLint compiled = GL_FALSE;
    glGetShaderiv(m_name, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE) {
        char log[2048] = {};
        glGetShaderInfoLog(m_name, sizeof log, nullptr, log);
        platform::DebugOutput(std::string("graphics: the driver refused a shader: ") + log + "\n");
        return kFail;
    }
    return kOk;
}

GlInputLayout::GlInputLayout(GlCore* core, GLuint vertexArray, std::uint32_t slotMask,
                             std::vector<std::uint32_t> divisors)
    : m_core(core), m_vertexArray(vertexArray), m_slotMask(slotMask), m_divisors(std::move(divisors)) {}

GlInputLayout::~GlInputLayout() {
    m_core->MakeCurrent();
    m_core->NoteDeletion();
    glDeleteVertexArrays(1, &m_vertexArray);
}

Result CreateGlInputLayout(GlCore* core, const InputElementDesc* elements, std::uint32_t count,
                           const bytecode::Shader& vertexShader, InputLayout** layout) {
    if (vertexShader.stage != bytecode::Stage::Vertex || (count > 0 && elements == nullptr) || count > 32) {
        return kInvalidArg;
    }
    std::uint32_t slotEnd[kVertexBufferSlots] = {};
    std::uint32_t slotMask = 0;
    std::vector<std::uint32_t> divisors(kVertexBufferSlots, 0);
    struct Attribute {
        GLuint location;
        GlVertexFormat format;
        GLuint slot;
        GLuint offset;
    };
    std::vector<Attribute> attributes;
    for (std::uint32_t i = 0; i < count; ++i) {
        const InputElementDesc& element = elements[i];
        const GlVertexFormat format = VertexFormatOf(element.format);
        if (element.semanticName == nullptr || element.inputSlot >= kVertexBufferSlots || format.components == 0) {
            return kInvalidArg;
        }
        std::uint32_t& end = slotEnd[element.inputSlot];
        const std::uint32_t offset = element.alignedByteOffset == kAppendAligned ? end : element.alignedByteOffset;
        end = offset + format.bytes;
        slotMask |= 1u << element.inputSlot;
        if (element.inputSlotClass == InputClassification::PerInstance) {
            divisors[element.inputSlot] = element.instanceDataStepRate;
        }
        for (const bytecode::VertexInput& input : vertexShader.inputs) {
            if (input.semanticIndex == element.semanticIndex && SameSemantic(element.semanticName, input.semanticName)) {
                if (input.isInteger != format.integer) {
                    return kInvalidArg;
                }
                attributes.push_back({input.location, format, element.inputSlot, offset});
            }
        }
    }
    // Every input the shader reads must be fed by an element.
    for (const bytecode::VertexInput& input : vertexShader.inputs) {
        bool fed = false;
        for (const Attribute& attribute : attributes) {
            fed = fed || attribute.location == input.location;
        }
        if (!fed) {
            platform::DebugOutput("graphics: the input layout has no element for " + input.semanticName +
                                  std::to_string(input.semanticIndex) + "\n");
            return kInvalidArg;
        }
    }
    core->MakeCurrent();
    GLuint vertexArray = 0;
    glCreateVertexArrays(1, &vertexArray);
    for (const Attribute& attribute : attributes) {
        glEnableVertexArrayAttrib(vertexArray, attribute.location);
        if (attribute.format.integer) {
            glVertexArrayAttribIFormat(vertexArray, attribute.location, attribute.format.components,
                                       attribute.format.type, attribute.offset);
        } else {
            glVertexArrayAttribFormat(vertexArray, attribute.location, attribute.format.components, attribute.format.type,
                                      attribute.format.normalized ? GL_TRUE : GL_FALSE, attribute.offset);
        }
        glVertexArrayAttribBinding(vertexArray, attribute.location, attribute.slot);
    }
    for (GLuint slot = 0; slot < kVertexBufferSlots; ++slot) {
        if (divisors[slot] != 0) {
            glVertexArrayBindingDivisor(vertexArray, slot, divisors[slot]);
        }
    }
    *layout = new GlInputLayout(core, vertexArray, slotMask, std::move(divisors));
    return kOk;
}

} // namespace gpu
