/*
 * Tracks which device's context is current on each thread, and links vertex/pixel shader pairs on
 * first use, keeping the results in m_programs. ProgramFor looks a pair up by the shaders' OpenGL
 * names, links it and sets its bindings if absent; ClampDepthInShader later finds the entry by
 * program name. ForgetShader has to drop a shader's entries before its name is reused, or a new
 * shader would be given an old program. Neither ProgramFor nor ClampDepthInShader makes the
 * context current, so the caller does that first.
 */
#include "gpu/gl/gl_core.h"

#include "gpu/gl/gl_objects.h"
#include "gpu/shader_translation.h"
#include "platform/console.h"

namespace gpu {
namespace {

// A context is current per thread in OpenGL, so the record MakeCurrent compares against is per
// thread too.
thread_local GlCore* t_current = nullptr;

// Points the program's uniform blocks and sampler uniforms at the binding points and texture
// units the context binds to. GLSL 4.50 carries them in the text as well; GLSL ES 3.00 cannot, so
// they are set here by the names the translation gave them. Leaves the program current.
void AssignBindings(GLuint program, const bytecode::Shader& shader) {
    for (const bytecode::ConstantBuffer& buffer : shader.constantBuffers) {
        const GLuint block = glGetUniformBlockIndex(program, UniformBlockName(shader.stage, buffer.slot).c_str());
        // A block the linker dropped as unused has no index and needs no binding.
        if (block != GL_INVALID_INDEX) {
            glUniformBlockBinding(program, block, bytecode::UniformBinding(shader.stage, buffer.slot));
        }
    }
    // glUniform1i writes to the program in use, whereas glUniformBlockBinding is told its program.
    glUseProgram(program);
    for (std::size_t k = 0; k < shader.textureSamplers.size(); ++k) {
        const GLint location = glGetUniformLocation(program, shader.textureSamplers[k].uniformName.c_str());
        if (location >= 0) {
            glUniform1i(location,
                        static_cast<GLint>(bytecode::TextureUnit(shader.stage, static_cast<std::uint32_t>(k))));
        }
    }
}

} // namespace

void ClearGlErrors() {
    while (glGetError() != GL_NO_ERROR) {
    }
}

GlCore::GlCore(std::unique_ptr<GlSurface> surface) : m_surface(std::move(surface)) {
    m_surface->MakeCurrent();
    t_current = this;
    m_capabilities = PrepareContext();
}

GlCore::~GlCore() {
    // Programs are deleted while their context still exists, so the surface goes after them.
    // Clearing t_current keeps a later core at the same address from being taken for current.
    MakeCurrent();
    for (const LinkedProgram& linked : m_programs) {
        glDeleteProgram(linked.program);
    }
    glFinish();
    m_surface.reset();
    t_current = nullptr;
}

void GlCore::MakeCurrent() {
    if (t_current != this) {
        m_surface->MakeCurrent();
        t_current = this;
    }
}

GLuint GlCore::ProgramFor(const GlVertexShader* vertex, const GlPixelShader* pixel) {
    const GLuint vertexName = vertex->Name();
    const GLuint pixelName = pixel != nullptr ? pixel->Name() : 0;
    for (const LinkedProgram& linked : m_programs) {
        if (linked.vertex == vertexName && linked.pixel == pixelName) {
            return linked.program;
        }
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertexName);
    if (pixelName != 0) {
        glAttachShader(program, pixelName);
    }
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        platform::DebugOutput(std::string("graphics: shaders do not link: ") + log + "\n");
        glDeleteProgram(program);
        program = 0;
    } else {
        AssignBindings(program, vertex->Reflection());
        if (pixel != nullptr) {
            AssignBindings(program, pixel->Reflection());
        }
    }
    // A failed pair is remembered too, so that it is not linked again at every draw.
    const GLint clampLocation = program != 0 && !m_capabilities.depthClamp
                                    ? glGetUniformLocation(program, kDepthClampUniform)
                                    : -1;
    // The location is -1 for a failed pair or where the context clamps depth itself, which makes
    // ClampDepthInShader do nothing for this entry.
    m_programs.push_back({vertexName, pixelName, program, clampLocation, false});
    return program;
}

void GlCore::ClampDepthInShader(GLuint program, bool clamp) {
    for (LinkedProgram& linked : m_programs) {
        if (linked.program == program) {
            if (linked.clampDepthLocation >= 0 && linked.clampDepth != clamp) {
                glUniform1i(linked.clampDepthLocation, clamp ? 1 : 0);
                linked.clampDepth = clamp;
            }
            return;
        }
    }
}

void GlCore::ForgetShader(GLuint shader) {
    MakeCurrent();
    // Walking backwards keeps the indices still to visit valid across erase: with matches at 1 and
    // 2, removing 2 leaves 1 in place. A failed pair holds program 0, which glDeleteProgram
    // ignores.
    for (std::size_t i = m_programs.size(); i-- > 0;) {
        if (m_programs[i].vertex == shader || m_programs[i].pixel == shader) {
            glDeleteProgram(m_programs[i].program);
            NoteDeletion();
            m_programs.erase(m_programs.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

} // namespace gpu
