#include "gpu/gl/gl_core.h"

#include "gpu/gl/gl_objects.h"
#include "platform/console.h"

#include <cstring>

namespace gpu {
namespace {

thread_local GlCore* t_current = nullptr;

bool HasExtension(const char* name) {
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const auto* extension = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (extension != nullptr && std::strcmp(extension, name) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

GlCore::GlCore(std::unique_ptr<GlSurface> surface) : m_surface(std::move(surface)) {
    m_surface->MakeCurrent();
    t_current = this;
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    m_renderer = renderer != nullptr ? renderer : "";
    m_software = m_renderer.find("llvmpipe") != std::string::npos ||
                 m_renderer.find("softpipe") != std::string::npos;
    m_s3tc = HasExtension("GL_EXT_texture_compression_s3tc");
    // Conventions every draw relies on: depth 0..1 in clip space, filtering across cube faces.
    glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
}

GlCore::~GlCore() {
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
    }
    // A failed pair is remembered too, so that it is not linked again at every draw.
    m_programs.push_back({vertexName, pixelName, program});
    return program;
}

void GlCore::ForgetShader(GLuint shader) {
    MakeCurrent();
    for (std::size_t i = m_programs.size(); i-- > 0;) {
        if (m_programs[i].vertex == shader || m_programs[i].pixel == shader) {
            glDeleteProgram(m_programs[i].program);
            NoteDeletion();
            m_programs.erase(m_programs.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

} // namespace gpu
