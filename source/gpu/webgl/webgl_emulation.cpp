/*
 * Gives code written for OpenGL 4.5 the calls WebGL 2 lacks, in three ways. Framebuffer and
 * element buffer calls bind the named object through a scope class, do the plain call and let the
 * destructor rebind the previous one. Texture calls look up the target remembered by
 * glCreateTextures, because WebGL 2 needs one to bind. Vertex array calls first gather formats,
 * bindings and divisors in a record, which glVertexArrayVertexBuffer and glDrawElementsBaseVertex
 * turn into real attribute pointers, so the formats have to be recorded before the buffer is
 * attached. Indexed state calls pass index 0 on to the unindexed call.
 */
#include "gpu/webgl/webgl_gl_api.h"
#include "gpu/webgl/webgl_vertex_arrays.h"

#include "platform/console.h"

#include <cmath>
#include <string>
#include <unordered_map>

// OpenGL 4.5's direct state access on WebGL 2's bind-to-edit model. Each emulated call binds what
// it edits and puts back what was bound before, so the caller's record of OpenGL's bindings stays
// true. The records below are per context; the backend uses one context at a time.
namespace {

using gpu::webgl::AttributePointer;
using gpu::webgl::VertexArrayRecord;

// Target each texture was created with, by name. It is a function-local static, so it is built on
// first use.
std::unordered_map<GLuint, GLenum>& TextureTargets() {
    static std::unordered_map<GLuint, GLenum> targets;
    return targets;
}

// Formats and buffer bindings by vertex array name. Indexing with a name not yet present adds a
// default record.
std::unordered_map<GLuint, VertexArrayRecord>& VertexArrays() {
    static std::unordered_map<GLuint, VertexArrayRecord> records;
    return records;
}

// The name starts at 0, so a query that writes nothing reads as nothing bound.
GLuint Bound(GLenum binding) {
    GLint name = 0;
    glGetIntegerv(binding, &name);
    return static_cast<GLuint>(name);
}

// Names that did not come from glCreateTextures count as 2D textures, the same fallback
// BindingQueryOf uses.
GLenum TargetOf(GLuint texture) {
    const auto found = TextureTargets().find(texture);
    return found != TextureTargets().end() ? found->second : GL_TEXTURE_2D;
}

GLenum BindingQueryOf(GLenum target) {
    switch (target) {
    case GL_TEXTURE_3D: return GL_TEXTURE_BINDING_3D;
    case GL_TEXTURE_CUBE_MAP: return GL_TEXTURE_BINDING_CUBE_MAP;
    case GL_TEXTURE_2D_ARRAY: return GL_TEXTURE_BINDING_2D_ARRAY;
    default: return GL_TEXTURE_BINDING_2D;
    }
}

// Binds a framebuffer to one target for the lifetime of the scope.
class FramebufferScope {
public:
    // The previous binding is read in the initialiser list, before the body replaces it. When the
    // framebuffer is already bound, both constructor and destructor skip the bind.
    FramebufferScope(GLenum target, GLuint framebuffer)
        : m_target(target),
          m_previous(Bound(target == GL_READ_FRAMEBUFFER ? GL_READ_FRAMEBUFFER_BINDING : GL_DRAW_FRAMEBUFFER_BINDING)),
          m_framebuffer(framebuffer) {
        if (m_previous != m_framebuffer) {
            glBindFramebuffer(m_target, m_framebuffer);
        }
    }
    ~FramebufferScope() {
        if (m_previous != m_framebuffer) {
            glBindFramebuffer(m_target, m_previous);
        }
    }
    // A copy would restore the old binding a second time, possibly over a newer one.
    FramebufferScope(const FramebufferScope&) = delete;
    FramebufferScope& operator=(const FramebufferScope&) = delete;

private:
    GLenum m_target;
    GLuint m_previous;
    GLuint m_framebuffer;
};

// Binds a vertex array for the lifetime of the scope.
class VertexArrayScope {
public:
    explicit VertexArrayScope(GLuint vertexArray)
        : m_previous(Bound(GL_VERTEX_ARRAY_BINDING)), m_vertexArray(vertexArray) {
        if (m_previous != m_vertexArray) {
            glBindVertexArray(m_vertexArray);
        }
    }
    ~VertexArrayScope() {
        if (m_previous != m_vertexArray) {
            glBindVertexArray(m_previous);
        }
    }
    VertexArrayScope(const VertexArrayScope&) = delete;
    VertexArrayScope& operator=(const VertexArrayScope&) = delete;

private:
    GLuint m_previous;
    GLuint m_vertexArray;
};

// Sets the pointers on the bound vertex array.
void ApplyPointers(const std::vector<AttributePointer>& pointers) {
    for (const AttributePointer& pointer : pointers) {
        // A disabled attribute is switched off explicitly, since the vertex array may still have
        // it enabled from an earlier call.
        if (!pointer.enabled) {
            glDisableVertexAttribArray(pointer.location);
            continue;
        }
        // The pointer calls below capture whichever buffer is bound to GL_ARRAY_BUFFER at that
        // moment, so this bind has to come first.
        glBindBuffer(GL_ARRAY_BUFFER, pointer.buffer);
        // With a buffer bound, OpenGL takes the pointer argument as a byte offset into it.
        const auto* offset = reinterpret_cast<const void*>(static_cast<std::intptr_t>(pointer.offset));
        if (pointer.integer) {
            glVertexAttribIPointer(pointer.location, pointer.size, pointer.type, pointer.stride, offset);
        } else {
            glVertexAttribPointer(pointer.location, pointer.size, pointer.type, pointer.normalized ? GL_TRUE : GL_FALSE,
                                  pointer.stride, offset);
        }
        glVertexAttribDivisor(pointer.location, pointer.divisor);
        glEnableVertexAttribArray(pointer.location);
    }
}

// The flag belongs to the caller, so each message has its own and appears once per run however
// often the state is set.
void ReportOnce(bool& reported, const char* message) {
    if (!reported) {
        reported = true;
        platform::DebugOutput(message);
    }
}

} // namespace

void glCreateBuffers(GLsizei n, GLuint* buffers) { glGenBuffers(n, buffers); }

void glCreateTextures(GLenum target, GLsizei n, GLuint* textures) {
    glGenTextures(n, textures);
    for (GLsizei i = 0; i < n; ++i) {
        // Assigning replaces what an earlier texture with a reused name left behind.
        TextureTargets()[textures[i]] = target;
    }
}

void glCreateFramebuffers(GLsizei n, GLuint* framebuffers) { glGenFramebuffers(n, framebuffers); }
void glCreateRenderbuffers(GLsizei n, GLuint* renderbuffers) { glGenRenderbuffers(n, renderbuffers); }
void glCreateSamplers(GLsizei n, GLuint* samplers) { glGenSamplers(n, samplers); }

void glCreateVertexArrays(GLsizei n, GLuint* arrays) {
    glGenVertexArrays(n, arrays);
    for (GLsizei i = 0; i < n; ++i) {
        // Resets the record, so a reused name does not inherit the formats and buffers of a former
        // vertex array.
        VertexArrays()[arrays[i]] = VertexArrayRecord{};
    }
}

void glNamedFramebufferTexture(GLuint framebuffer, GLenum attachment, GLuint texture, GLint level) {
    FramebufferScope scope(GL_DRAW_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, attachment, GL_TEXTURE_2D, texture, level);
}

void glNamedFramebufferRenderbuffer(GLuint framebuffer, GLenum attachment, GLenum target, GLuint renderbuffer) {
    FramebufferScope scope(GL_DRAW_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, attachment, target, renderbuffer);
}

void glNamedFramebufferDrawBuffer(GLuint framebuffer, GLenum buffer) {
    FramebufferScope scope(GL_DRAW_FRAMEBUFFER, framebuffer);
    // OpenGL ES accepts only GL_NONE or the attachment matching the array position, so for a
    // framebuffer object the buffer here has to be GL_COLOR_ATTACHMENT0 or GL_NONE.
    glDrawBuffers(1, &buffer);
}

void glNamedFramebufferReadBuffer(GLuint framebuffer, GLenum buffer) {
    FramebufferScope scope(GL_READ_FRAMEBUFFER, framebuffer);
    glReadBuffer(buffer);
}

GLenum glCheckNamedFramebufferStatus(GLuint framebuffer, GLenum target) {
    // GL_FRAMEBUFFER means the draw framebuffer in OpenGL, so everything but the read target is
    // checked there.
    const GLenum bindTarget = target == GL_READ_FRAMEBUFFER ? GL_READ_FRAMEBUFFER : GL_DRAW_FRAMEBUFFER;
    FramebufferScope scope(bindTarget, framebuffer);
    return glCheckFramebufferStatus(bindTarget);
}

void glClearNamedFramebufferfv(GLuint framebuffer, GLenum buffer, GLint drawBuffer, const GLfloat* value) {
    FramebufferScope scope(GL_DRAW_FRAMEBUFFER, framebuffer);
    glClearBufferfv(buffer, drawBuffer, value);
}

void glClearNamedFramebufferiv(GLuint framebuffer, GLenum buffer, GLint drawBuffer, const GLint* value) {
    FramebufferScope scope(GL_DRAW_FRAMEBUFFER, framebuffer);
    glClearBufferiv(buffer, drawBuffer, value);
}

void glClearNamedFramebufferfi(GLuint framebuffer, GLenum buffer, GLint drawBuffer, GLfloat depth, GLint stencil) {
    FramebufferScope scope(GL_DRAW_FRAMEBUFFER, framebuffer);
    glClearBufferfi(buffer, drawBuffer, depth, stencil);
}

void glBlitNamedFramebuffer(GLuint read, GLuint draw, GLint srcX0, GLint srcY0, GLint srcX1, GLint srcY1,
                            GLint dstX0, GLint dstY0, GLint dstX1, GLint dstY1, GLbitfield mask, GLenum filter) {
    // Read and draw bindings are separate, so the two scopes do not disturb each other, even when
    // both name the same framebuffer.
    FramebufferScope readScope(GL_READ_FRAMEBUFFER, read);
    FramebufferScope drawScope(GL_DRAW_FRAMEBUFFER, draw);
    glBlitFramebuffer(srcX0, srcY0, srcX1, srcY1, dstX0, dstY0, dstX1, dstY1, mask, filter);
}

void glBindTextureUnit(GLuint unit, GLuint texture) {
    // A unit holds one texture per target; OpenGL 4.5 replaces or clears them all at once.
    static GLenum unitTargets[64] = {};
    glActiveTexture(GL_TEXTURE0 + unit);
    // Remembers the target in use on this unit. If it holds a cube map and a 2D texture comes in,
    // the cube map target is cleared, the 2D one bound and 2D noted. A following texture 0 then
    // clears 2D and notes 0, and another 0 binds nothing.
    GLenum& had = unitTargets[unit % 64];
    const GLenum target = texture != 0 ? TargetOf(texture) : had;
    if (had != 0 && had != target) {
        glBindTexture(had, 0);
    }
    if (target != 0) {
        glBindTexture(target, texture);
    }
    had = texture != 0 ? target : 0;
}

void glGenerateTextureMipmap(GLuint texture) {
    const GLenum target = TargetOf(texture);
    // Works on whichever unit is active; the unit does not change in between, so the old texture
    // returns to its place.
    const GLuint previous = Bound(BindingQueryOf(target));
    glBindTexture(target, texture);
    glGenerateMipmap(target);
    glBindTexture(target, previous);
}

// Only recorded here: WebGL sees it when glVertexArrayVertexBuffer or a draw with a base vertex
// next applies this attribute's pointers.
void glEnableVertexArrayAttrib(GLuint vertexArray, GLuint index) {
    if (index < gpu::webgl::kMaxVertexAttributes) {
        VertexArrays()[vertexArray].attributes[index].enabled = true;
    }
}

void glVertexArrayAttribFormat(GLuint vertexArray, GLuint index, GLint size, GLenum type, GLboolean normalized,
                               GLuint relativeOffset) {
    if (index >= gpu::webgl::kMaxVertexAttributes) {
        return;
    }
    // OpenGL 4.5 also allows GL_BGRA (0x80E1) as a size, which lands above 4. The value is
    // recorded even after the report.
    if (size < 1 || size > 4) {
        static bool reported = false;
        ReportOnce(reported, "graphics: WebGL 2 reads vertex attributes of 1 to 4 components in RGBA order; "
                             "BGRA vertex data is not read\n");
    }
    auto& attribute = VertexArrays()[vertexArray].attributes[index];
    attribute.size = size;
    attribute.type = type;
    attribute.normalized = normalized == GL_TRUE;
    attribute.integer = false;
    attribute.relativeOffset = relativeOffset;
}

void glVertexArrayAttribIFormat(GLuint vertexArray, GLuint index, GLint size, GLenum type, GLuint relativeOffset) {
    if (index >= gpu::webgl::kMaxVertexAttributes) {
        return;
    }
    auto& attribute = VertexArrays()[vertexArray].attributes[index];
    attribute.size = size;
    attribute.type = type;
    attribute.normalized = false;
    attribute.integer = true;
    attribute.relativeOffset = relativeOffset;
}

void glVertexArrayAttribBinding(GLuint vertexArray, GLuint index, GLuint binding) {
    if (index < gpu::webgl::kMaxVertexAttributes) {
        VertexArrays()[vertexArray].attributes[index].binding = binding;
    }
}

// The divisor is kept per binding, as in OpenGL 4.5, while WebGL 2 wants it per attribute;
// ApplyPointers sets it there. 0 advances per vertex, 1 per instance.
void glVertexArrayBindingDivisor(GLuint vertexArray, GLuint binding, GLuint divisor) {
    if (binding < gpu::webgl::kMaxVertexBindings) {
        VertexArrays()[vertexArray].bindings[binding].divisor = divisor;
    }
}

void glVertexArrayVertexBuffer(GLuint vertexArray, GLuint binding, GLuint buffer, GLintptr offset, GLsizei stride) {
    if (binding >= gpu::webgl::kMaxVertexBindings) {
        return;
    }
    VertexArrayRecord& record = VertexArrays()[vertexArray];
    auto& slot = record.bindings[binding];
    slot.buffer = buffer;
    slot.offset = offset;
    slot.stride = stride;
    VertexArrayScope scope(vertexArray);
    // Pointers are set with base vertex 0, the state plain draws expect to find.
    ApplyPointers(gpu::webgl::AttributePointers(record, binding, 0));
}

void glVertexArrayElementBuffer(GLuint vertexArray, GLuint buffer) {
    // The element buffer binding is part of the vertex array, so it stays with this one after the
    // scope rebinds the other.
    VertexArrayScope scope(vertexArray);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
}

void glDrawElementsBaseVertex(GLenum mode, GLsizei count, GLenum type, const void* indices, GLint baseVertex) {
    if (baseVertex == 0) {
        glDrawElements(mode, count, type, indices);
        return;
    }
    const auto found = VertexArrays().find(Bound(GL_VERTEX_ARRAY_BINDING));
    // A base vertex shifts only data read per vertex. Without any, or for a vertex array with no
    // record, the plain draw is enough.
    if (found == VertexArrays().end() || !gpu::webgl::ReadsPerVertexData(found->second)) {
        glDrawElements(mode, count, type, indices);
        return;
    }
    // The indices stay as they are and the pointers move instead: with base vertex 100, index 5
    // has to fetch vertex 105.
    ApplyPointers(gpu::webgl::AttributePointers(found->second, gpu::webgl::kAllBindings, baseVertex));
    glDrawElements(mode, count, type, indices);
    // Pointers outlast the draw, so without this the next plain draw from this vertex array would
    // still be shifted.
    ApplyPointers(gpu::webgl::AttributePointers(found->second, gpu::webgl::kAllBindings, 0));
}

void glViewportIndexedf(GLuint index, GLfloat x, GLfloat y, GLfloat width, GLfloat height) {
    if (index == 0) {
        // glViewport takes whole pixels. Each value is rounded on its own, halves away from zero:
        // x 10.4 and width 99.5 become 10 and 100.
        glViewport(static_cast<GLint>(std::lround(x)), static_cast<GLint>(std::lround(y)),
                   static_cast<GLsizei>(std::lround(width)), static_cast<GLsizei>(std::lround(height)));
    }
}

void glDepthRangeIndexed(GLuint index, double nearValue, double farValue) {
    if (index == 0) {
        glDepthRangef(static_cast<GLfloat>(nearValue), static_cast<GLfloat>(farValue));
    }
}

// glEnable acts on all draw buffers at once, so passing index 1 on would overwrite what was set
// for index 0.
void glEnablei(GLenum capability, GLuint index) {
    if (index == 0) {
        glEnable(capability);
    }
}

void glDisablei(GLenum capability, GLuint index) {
    if (index == 0) {
        glDisable(capability);
    }
}

void glBlendFuncSeparatei(GLuint buffer, GLenum srcRgb, GLenum dstRgb, GLenum srcAlpha, GLenum dstAlpha) {
    if (buffer == 0) {
        glBlendFuncSeparate(srcRgb, dstRgb, srcAlpha, dstAlpha);
    }
}

void glBlendEquationSeparatei(GLuint buffer, GLenum modeRgb, GLenum modeAlpha) {
    if (buffer == 0) {
        glBlendEquationSeparate(modeRgb, modeAlpha);
    }
}

// The mask also applies to colour clears, so a channel switched off here is left untouched by
// glClearNamedFramebufferfv too.
void glColorMaski(GLuint buffer, GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha) {
    if (buffer == 0) {
        glColorMask(red, green, blue, alpha);
    }
}

void glSampleMaski(GLuint, GLbitfield mask) {
    // A mask with all 32 bits set excludes no sample, so ignoring it loses nothing and needs no
    // report.
    if (mask != 0xFFFFFFFFu) {
        static bool reported = false;
        ReportOnce(reported, "graphics: WebGL 2 has no sample mask; all samples are written\n");
    }
}

void glPolygonMode(GLenum, GLenum mode) {
    if (mode != GL_FILL) {
        static bool reported = false;
        ReportOnce(reported, "graphics: WebGL 2 draws polygons filled only; wireframe is drawn filled\n");
    }
}
