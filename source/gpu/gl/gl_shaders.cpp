#include "gpu/gl/gl_objects.h"

#include "gpu/shader_translation.h"
#include "platform/console.h"

#include <cctype>
#include <string>

namespace gpu {
namespace {

// Ignores case, but folds only the first string; the second has to be upper case already. Both
// must end together, so TEXCOORD does not match TEXCOORDS.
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
// state clamps instead of clipping at the depth range is kept from being cut by the near and far
// planes by its vertex shader, with the uniform set. A clamping rasterizer cuts a primitive only
// where it passes behind the eye (w = 0). Here a vertex within the range keeps its depth, one
// beyond the far plane is moved onto it (the depth a clamping rasterizer gives it there), and one
// in front of the near plane or behind the eye is put on the far plane too (z = w): then no vertex
// lies outside the range in front of the eye, and an edge to a vertex behind the eye is cut by the
// near plane where w is small, far outside the view for geometry around the eye (the sky), so what
// is covered is what a clamping rasterizer covers; x and y are untouched. What differs is depth:
// the parts in front of the near plane are drawn at the far depth instead of the near one, and
// depth within a primitive crossing a plane runs between the vertices' values instead of being
// clamped per fragment (writing gl_FragDepth would be exact, at the price of early depth tests in
// the programs doing it). The sky is drawn first and tested but not written, so what reaches the
// screen is the same; geometry within the range drawn with a clamping state keeps its depth.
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
    text += std::string("    if (") + kDepthClampUniform + ") {\n"
            "        gl_Position.z = gl_Position.w > 0.0 && gl_Position.z >= " + nearest +
            " ? min(gl_Position.z, gl_Position.w) : gl_Position.w;\n"
            "    }\n";
    text += glsl.substr(end);
    return text;
}

} // namespace

GlShaderBase::GlShaderBase(GlCore* core, bytecode::Shader reflection)
    : m_core(core), m_reflection(std::move(reflection)) {}

GlShaderBase::~GlShaderBase() {
    // The name is 0 when Compile was not called, and there is then nothing to forget or delete.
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
        // Holds where the slot's next appended element begins. Appending 12 and then 8 bytes to
        // one slot gives offsets 0 and 12 and leaves the end at 20; an explicit offset moves the
        // end too.
        std::uint32_t& end = slotEnd[element.inputSlot];
        const std::uint32_t offset = element.alignedByteOffset == kAppendAligned ? end : element.alignedByteOffset;
        end = offset + format.bytes;
        // Elements the shader does not read still count here and still advance the offset, because
        // they take up room in the vertex.
        slotMask |= 1u << element.inputSlot;
        if (element.inputSlotClass == InputClassification::PerInstance) {
            divisors[element.inputSlot] = element.instanceDataStepRate;
        }
        for (const bytecode::VertexInput& input : vertexShader.inputs) {
            if (input.semanticIndex == element.semanticIndex && SameSemantic(element.semanticName, input.semanticName)) {
                // Integer inputs are fed by glVertexArrayAttribIFormat and float inputs by the
                // converting call, so a mismatch between shader and format would leave the input's
                // value undefined.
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
        // Attributes of one slot share its buffer binding, so a buffer can be changed without
        // touching the formats.
        glVertexArrayAttribBinding(vertexArray, attribute.location, attribute.slot);
    }
    // A new vertex array has divisor 0 on its slots, meaning per-vertex data, so only other values
    // are set.
    for (GLuint slot = 0; slot < kVertexBufferSlots; ++slot) {
        if (divisors[slot] != 0) {
            glVertexArrayBindingDivisor(vertexArray, slot, divisors[slot]);
        }
    }
    *layout = new GlInputLayout(core, vertexArray, slotMask, std::move(divisors));
    return kOk;
}

} // namespace gpu
