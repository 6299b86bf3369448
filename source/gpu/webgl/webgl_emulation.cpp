// Carries out OpenGL 4.5 style calls with the calls WebGL 2 has. Functions that bind, create or
// delete keep records of bindings and object kinds, and the scope classes read them to switch to
// an object, edit it and switch back. Vertex formats and vertex buffers are only written to a
// VertexArrayRecord and reach WebGL when a draw runs ApplyPointers. Deletions clean the records,
// because names can be given out again. Features without a counterpart are reported or dropped,
// and state set per index is applied for index 0 only.
#define GPU_WEBGL_EMULATION 1
#include "gpu/webgl/webgl_gl_api.h"
#include "gpu/webgl/webgl_missing_features.h"
#include "gpu/webgl/webgl_vertex_arrays.h"

#include "platform/console.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

// OpenGL 4.5's direct state access on WebGL 2's bind-to-edit model. Each emulated call binds what
// it edits and puts back what was bound before, so the caller's record of OpenGL's bindings stays
// true. What was bound comes from this layer's own record, which every binding call of the backend
// goes through (webgl_gl_api.h), never from glGet*: in the browser each of those waits for the
// GPU process. The records are per context; the backend uses one context at a time.
namespace {

using gpu::webgl::AttributePointer;
using gpu::webgl::AttributePointers;
using gpu::webgl::kMaxVertexAttributes;
using gpu::webgl::kMaxVertexBindings;
using gpu::webgl::VertexArrayRecord;

constexpr GLuint kMaxUnits = 64;
// The texture targets WebGL 2 has, each a binding of its own on every unit.
constexpr GLenum kTargets[] = {GL_TEXTURE_2D, GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP, GL_TEXTURE_2D_ARRAY};
constexpr int kTargetCount = 4;

// Gives a target's column in Bindings::unitTextures. A target outside the list yields 0, the 2D
// column.
int TargetIndex(GLenum target) {
    for (int i = 0; i < kTargetCount; ++i) {
        if (kTargets[i] == target) {
            return i;
        }
    }
    return 0;
}

// What is bound, as the backend's calls left it.
struct Bindings {
    GLuint drawFramebuffer = 0;
    GLuint readFramebuffer = 0;
    GLuint vertexArray = 0;
    // Points into VertexArrays(), so draws need no lookup. It is null when the bound array has no
    // record, and has to be cleared when that record is erased.
    VertexArrayRecord* vertexArrayRecord = nullptr;
    GLuint arrayBuffer = 0;
    GLuint copyWriteBuffer = 0;
    GLuint activeUnit = 0;
    // One row per unit and one column per entry of kTargets; 0 means nothing is bound there.
    GLuint unitTextures[kMaxUnits][kTargetCount] = {};
    // Created by BufferWriteScope on first need and 0 until then.
    GLuint scratchVertexArray = 0;
};

Bindings& Bound() {
    static Bindings bindings;
    return bindings;
}

// Later calls name a texture without its target, so the one given to glCreateTextures is kept here
// until the texture is deleted.
std::unordered_map<GLuint, GLenum>& TextureTargets() {
    static std::unordered_map<GLuint, GLenum> targets;
    return targets;
}

std::unordered_map<GLuint, VertexArrayRecord>& VertexArrays() {
    static std::unordered_map<GLuint, VertexArrayRecord> records;
    return records;
}

// Buffers that hold indices: WebGL lets them be bound to the element-array binding only.
std::unordered_set<GLuint>& ElementBuffers() {
    static std::unordered_set<GLuint> buffers;
    return buffers;
}

// Texture 0 and names without an entry count as 2D.
GLenum TargetOf(GLuint texture) {
    const auto found = TextureTargets().find(texture);
    return found != TextureTargets().end() ? found->second : GL_TEXTURE_2D;
}

VertexArrayRecord* RecordOf(GLuint vertexArray) {
    const auto found = VertexArrays().find(vertexArray);
    return found != VertexArrays().end() ? &found->second : nullptr;
}

// The record pointer is looked up only when the binding changes, so code that adds or erases the
// bound array's record has to update the pointer itself.
void BindVertexArrayRecorded(GLuint vertexArray) {
    Bindings& bound = Bound();
    if (bound.vertexArray != vertexArray) {
        glBindVertexArray(vertexArray);
        bound.vertexArray = vertexArray;
        bound.vertexArrayRecord = RecordOf(vertexArray);
    }
}

// The unit stays active afterwards. TextureScope reads it to know which unit's binding it borrows.
void ActivateUnit(GLuint unit) {
    if (Bound().activeUnit != unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        Bound().activeUnit = unit;
    }
}

// Binds a framebuffer to one target for the lifetime of the scope.
class FramebufferScope {
public:
    // Bound() keeps naming the outer framebuffer while the scope lives. The target has to be the
    // draw or the read binding, since one scope restores just one of them.
    FramebufferScope(GLenum target, GLuint framebuffer)
        : m_target(target),
          m_previous(target == GL_READ_FRAMEBUFFER ? Bound().readFramebuffer : Bound().drawFramebuffer),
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
    // The switch is not written to Bound(). Code inside the scope must not call
    // BindVertexArrayRecorded, which would compare with the outer array and could skip a bind that
    // is needed.
    explicit VertexArrayScope(GLuint vertexArray) : m_previous(Bound().vertexArray), m_vertexArray(vertexArray) {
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

// Binds a texture to its target on the active unit for the lifetime of the scope.
class TextureScope {
public:
    // Members are initialised in the order they are declared, so m_target is ready when m_previous
    // needs it for the column. The active unit has to stay the same until the destructor, or the
    // old texture would be put back on another unit.
    explicit TextureScope(GLuint texture)
        : m_target(TargetOf(texture)),
          m_previous(Bound().unitTextures[Bound().activeUnit % kMaxUnits][TargetIndex(m_target)]),
          m_texture(texture) {
        if (m_previous != m_texture) {
            glBindTexture(m_target, m_texture);
        }
    }
    ~TextureScope() {
        if (m_previous != m_texture) {
            glBindTexture(m_target, m_previous);
        }
    }
    TextureScope(const TextureScope&) = delete;
    TextureScope& operator=(const TextureScope&) = delete;
    GLenum Target() const { return m_target; }

private:
    GLenum m_target;
    GLuint m_previous;
    GLuint m_texture;
};

// Binds a buffer where its data is written, for the lifetime of the scope: index buffers through
// the element-array binding of a vertex array kept for this, all others through the copy-write
// binding, which nothing else uses.
class BufferWriteScope {
public:
    // A buffer counts as an index buffer once glVertexArrayElementBuffer has been given it.
    explicit BufferWriteScope(GLuint buffer) : m_indices(ElementBuffers().count(buffer) != 0) {
        if (m_indices) {
            Bindings& bound = Bound();
            // The element-array binding is part of the bound vertex array. Borrowing a separate
            // array leaves the index buffers of the caller's arrays as they were.
            if (bound.scratchVertexArray == 0) {
                glGenVertexArrays(1, &bound.scratchVertexArray);
            }
            glBindVertexArray(bound.scratchVertexArray);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
        } else if (Bound().copyWriteBuffer != buffer) {
            // Stays bound after the scope ends, so several writes in a row to one buffer bind it
            // once. webglDeleteBuffers clears the record when the buffer goes.
            glBindBuffer(GL_COPY_WRITE_BUFFER, buffer);
            Bound().copyWriteBuffer = buffer;
        }
    }
    ~BufferWriteScope() {
        if (m_indices) {
            // Going back to the recorded vertex array also brings back its own index buffer.
            glBindVertexArray(Bound().vertexArray);
        }
    }
    BufferWriteScope(const BufferWriteScope&) = delete;
    BufferWriteScope& operator=(const BufferWriteScope&) = delete;
    GLenum Target() const { return m_indices ? GL_ELEMENT_ARRAY_BUFFER : GL_COPY_WRITE_BUFFER; }

private:
    bool m_indices;
};

// Sets the pointers of the bound vertex array that read otherwise than `record` says they should
// for `baseVertex`; nothing when the record and base vertex are those of the last draw.
void ApplyPointers(VertexArrayRecord& record, std::int32_t baseVertex) {
    // The record has to belong to the bound vertex array, because the attribute calls below edit
    // whichever array is bound.
    if (!record.changed && record.appliedBaseVertex == baseVertex) {
        return;
    }
    static AttributePointers want;
    gpu::webgl::PointersOf(record, baseVertex, want);
    for (GLuint location = 0; location < kMaxVertexAttributes; ++location) {
        const AttributePointer& pointer = want[location];
        AttributePointer& have = record.applied[location];
        if (!gpu::webgl::ReadsDifferently(pointer, have)) {
            continue;
        }
        if (!pointer.enabled) {
            glDisableVertexAttribArray(location);
            // Only the flag changes: WebGL keeps the pointer of a disabled attribute, so the rest
            // of this entry still tells what is set.
            have.enabled = false;
            continue;
        }
        // The pointer calls take their buffer from the array-buffer binding at that moment. That
        // binding is not part of a vertex array, so it is tracked in Bound() and not in the
        // record.
        if (Bound().arrayBuffer != pointer.buffer) {
            glBindBuffer(GL_ARRAY_BUFFER, pointer.buffer);
            Bound().arrayBuffer = pointer.buffer;
        }
        const auto* offset = reinterpret_cast<const void*>(static_cast<std::intptr_t>(pointer.offset));
        // Integer attributes reach the shader unconverted. The other call converts to float, and
        // with normalisation an unsigned byte of 255 arrives as 1.0.
        if (pointer.integer) {
            glVertexAttribIPointer(location, pointer.size, pointer.type, pointer.stride, offset);
        } else {
            glVertexAttribPointer(location, pointer.size, pointer.type, pointer.normalized ? GL_TRUE : GL_FALSE,
                                  pointer.stride, offset);
        }
        // This check and the next compare with the old state, so the entry may be overwritten only
        // after both.
        if (pointer.divisor != have.divisor) {
            glVertexAttribDivisor(location, pointer.divisor);
        }
        if (!have.enabled) {
            glEnableVertexAttribArray(location);
        }
        have = pointer;
    }
    // From here on, a draw with the same base vertex takes the early return until a setup call
    // marks the record changed again.
    record.appliedBaseVertex = baseVertex;
    record.changed = false;
}

void ApplyBoundPointers(std::int32_t baseVertex) {
    if (VertexArrayRecord* record = Bound().vertexArrayRecord) {
        ApplyPointers(*record, baseVertex);
    }
}

// The flag belongs to the caller, which keeps one static per message, so each message is printed
// at most once in a run.
void ReportOnce(bool& reported, const char* message) {
    if (!reported) {
        reported = true;
        platform::DebugOutput(message);
    }
}

void ReportMissing(const char* feature) {
    static gpu::webgl::MissingFeatures missing;
    const std::string line = missing.Need(feature);
    if (!line.empty()) {
        platform::DebugOutput(line);
    }
}

} // namespace

void webglBindFramebuffer(GLenum target, GLuint framebuffer) {
    Bindings& bound = Bound();
    glBindFramebuffer(target, framebuffer);
    // GL_FRAMEBUFFER equals neither name tested here, so it updates both records, just as the call
    // binds both targets.
    if (target != GL_READ_FRAMEBUFFER) {
        bound.drawFramebuffer = framebuffer;
    }
    if (target != GL_DRAW_FRAMEBUFFER) {
        bound.readFramebuffer = framebuffer;
    }
}

void webglBindVertexArray(GLuint vertexArray) { BindVertexArrayRecorded(vertexArray); }

void webglDeleteFramebuffers(GLsizei n, const GLuint* framebuffers) {
    Bindings& bound = Bound();
    for (GLsizei i = 0; i < n; ++i) {
        // Deleting a bound framebuffer binds the default one in its place.
        if (framebuffers[i] != 0 && bound.drawFramebuffer == framebuffers[i]) {
            bound.drawFramebuffer = 0;
        }
        if (framebuffers[i] != 0 && bound.readFramebuffer == framebuffers[i]) {
            bound.readFramebuffer = 0;
        }
    }
    glDeleteFramebuffers(n, framebuffers);
}

void webglDeleteVertexArrays(GLsizei n, const GLuint* arrays) {
    Bindings& bound = Bound();
    for (GLsizei i = 0; i < n; ++i) {
        // Name 0 is ignored by the delete call, so it is left out. The record pointer has to be
        // cleared before the erase below, or it would point at a destroyed record.
        if (arrays[i] != 0 && bound.vertexArray == arrays[i]) {
            bound.vertexArray = 0;
            bound.vertexArrayRecord = nullptr;
        }
        VertexArrays().erase(arrays[i]);
    }
    glDeleteVertexArrays(n, arrays);
}

void webglDeleteTextures(GLsizei n, const GLuint* textures) {
    Bindings& bound = Bound();
    for (GLsizei i = 0; i < n; ++i) {
        // Deleting a texture unbinds it from every unit.
        for (auto& unit : bound.unitTextures) {
            for (GLuint& name : unit) {
                if (name == textures[i]) {
                    name = 0;
                }
            }
        }
        TextureTargets().erase(textures[i]);
    }
    glDeleteTextures(n, textures);
}

void webglDeleteBuffers(GLsizei n, const GLuint* buffers) {
    Bindings& bound = Bound();
    for (GLsizei i = 0; i < n; ++i) {
        if (buffers[i] != 0 && bound.arrayBuffer == buffers[i]) {
            bound.arrayBuffer = 0;
        }
        if (buffers[i] != 0 && bound.copyWriteBuffer == buffers[i]) {
            bound.copyWriteBuffer = 0;
        }
        // The name may later go to a vertex buffer. With a stale entry BufferWriteScope would
        // choose the element-array binding for it, which WebGL refuses for a buffer already used
        // for other data.
        ElementBuffers().erase(buffers[i]);
        // Vertex arrays drop a deleted buffer from their bindings; their records are told so that
        // a later buffer of the same name is bound again.
        for (auto& [name, record] : VertexArrays()) {
            for (auto& binding : record.bindings) {
                if (binding.buffer == buffers[i]) {
                    binding.buffer = 0;
                    record.changed = true;
                }
            }
            for (AttributePointer& applied : record.applied) {
                if (applied.buffer == buffers[i]) {
                    applied.buffer = 0;
                }
            }
            // glVertexArrayElementBuffer returns early when the record already names the buffer,
            // so without this a new index buffer under a reused name would not be bound.
            if (record.elementBuffer == buffers[i]) {
                record.elementBuffer = 0;
            }
        }
    }
    glDeleteBuffers(n, buffers);
}

void webglDrawArrays(GLenum mode, GLint first, GLsizei count) {
    // The first vertex is passed to the draw itself, so the pointers are wanted for base vertex 0,
    // even if an indexed draw left them moved on.
    ApplyBoundPointers(0);
    glDrawArrays(mode, first, count);
}

// A generated name becomes a buffer object only when it is first bound, which the calls that fill
// it do through BufferWriteScope.
void glCreateBuffers(GLsizei n, GLuint* buffers) { glGenBuffers(n, buffers); }

void glCreateTextures(GLenum target, GLsizei n, GLuint* textures) {
    glGenTextures(n, textures);
    for (GLsizei i = 0; i < n; ++i) {
        // Without this entry TargetOf would take a cube map, an array or a 3D texture for a 2D one
        // and bind it to the wrong target.
        TextureTargets()[textures[i]] = target;
    }
}

void glCreateFramebuffers(GLsizei n, GLuint* framebuffers) { glGenFramebuffers(n, framebuffers); }
void glCreateRenderbuffers(GLsizei n, GLuint* renderbuffers) { glGenRenderbuffers(n, renderbuffers); }
void glCreateSamplers(GLsizei n, GLuint* samplers) { glGenSamplers(n, samplers); }

void glCreateVertexArrays(GLsizei n, GLuint* arrays) {
    glGenVertexArrays(n, arrays);
    for (GLsizei i = 0; i < n; ++i) {
        VertexArrays()[arrays[i]] = VertexArrayRecord{};
    }
    // A new record may have been made where the bound one was: find it again.
    Bound().vertexArrayRecord = RecordOf(Bound().vertexArray);
}

void glNamedBufferData(GLuint buffer, GLsizeiptr size, const void* data, GLenum usage) {
    BufferWriteScope scope(buffer);
    glBufferData(scope.Target(), size, data, usage);
}

void glNamedBufferSubData(GLuint buffer, GLintptr offset, GLsizeiptr size, const void* data) {
    BufferWriteScope scope(buffer);
    glBufferSubData(scope.Target(), offset, size, data);
}

// Invalidating only allows the driver to drop the contents, so keeping them is a valid outcome.
void glInvalidateBufferData(GLuint) {}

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
    // OpenGL ES has no call for a single draw buffer, so a list of one is passed. Shader outputs
    // beyond the first are then switched off.
    glDrawBuffers(1, &buffer);
}

void glNamedFramebufferReadBuffer(GLuint framebuffer, GLenum buffer) {
    FramebufferScope scope(GL_READ_FRAMEBUFFER, framebuffer);
    glReadBuffer(buffer);
}

GLenum glCheckNamedFramebufferStatus(GLuint framebuffer, GLenum target) {
    // A status check on GL_FRAMEBUFFER means the draw binding, so every target but the read one is
    // turned into it.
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
    // The read and draw bindings are separate, so the two scopes do not disturb each other, and
    // both are put back on return.
    FramebufferScope readScope(GL_READ_FRAMEBUFFER, read);
    FramebufferScope drawScope(GL_DRAW_FRAMEBUFFER, draw);
    glBlitFramebuffer(srcX0, srcY0, srcX1, srcY1, dstX0, dstY0, dstX1, dstY1, mask, filter);
}

void glBindTextureUnit(GLuint unit, GLuint texture) {
    // A unit holds one texture per target; OpenGL 4.5 replaces or clears them all at once.
    ActivateUnit(unit);
    GLuint* held = Bound().unitTextures[unit % kMaxUnits];
    // No column is -1, so texture 0 clears them all. If the unit holds a 2D texture and a cube map
    // is given, the loop binds 0 to the 2D target and the cube map to its own, and skips the
    // columns that are already empty.
    const int kept = texture != 0 ? TargetIndex(TargetOf(texture)) : -1;
    for (int i = 0; i < kTargetCount; ++i) {
        const GLuint want = i == kept ? texture : 0;
        if (held[i] != want) {
            glBindTexture(kTargets[i], want);
            held[i] = want;
        }
    }
}

void glGenerateTextureMipmap(GLuint texture) {
    TextureScope scope(texture);
    glGenerateMipmap(scope.Target());
}

void glTextureStorage2D(GLuint texture, GLsizei levels, GLenum internalFormat, GLsizei width, GLsizei height) {
    TextureScope scope(texture);
    // With the cube map target, this one call allocates all six faces.
    glTexStorage2D(scope.Target(), levels, internalFormat, width, height);
}

void glTextureStorage3D(GLuint texture, GLsizei levels, GLenum internalFormat, GLsizei width, GLsizei height,
                        GLsizei depth) {
    TextureScope scope(texture);
    // For a 3D texture the depth shrinks from level to level; for a 2D array it is the layer count
    // and stays the same.
    glTexStorage3D(scope.Target(), levels, internalFormat, width, height, depth);
}

void glTextureSubImage2D(GLuint texture, GLint level, GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                         GLenum type, const void* pixels) {
    TextureScope scope(texture);
    glTexSubImage2D(scope.Target(), level, x, y, width, height, format, type, pixels);
}

void glTextureSubImage3D(GLuint texture, GLint level, GLint x, GLint y, GLint z, GLsizei width, GLsizei height,
                         GLsizei depth, GLenum format, GLenum type, const void* pixels) {
    TextureScope scope(texture);
    // For a cube map z selects the face in the order of the GL constants: 0 is +X and 3 is -Y. The
    // depth is not used on this path, so one call writes one face.
    if (scope.Target() == GL_TEXTURE_CUBE_MAP) {
        // Faces are images of their own in WebGL 2; the layer writes one at a time.
        glTexSubImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(z), level, x, y, width, height, format,
                        type, pixels);
    } else {
        glTexSubImage3D(scope.Target(), level, x, y, z, width, height, depth, format, type, pixels);
    }
}

void glCompressedTextureSubImage2D(GLuint texture, GLint level, GLint x, GLint y, GLsizei width, GLsizei height,
                                   GLenum format, GLsizei size, const void* data) {
    TextureScope scope(texture);
    glCompressedTexSubImage2D(scope.Target(), level, x, y, width, height, format, size, data);
}

void glCompressedTextureSubImage3D(GLuint texture, GLint level, GLint x, GLint y, GLint z, GLsizei width,
                                   GLsizei height, GLsizei depth, GLenum format, GLsizei size, const void* data) {
    TextureScope scope(texture);
    // Faces are chosen by z as in glTextureSubImage3D, and size is the byte count of that single
    // face's data.
    if (scope.Target() == GL_TEXTURE_CUBE_MAP) {
        glCompressedTexSubImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(z), level, x, y, width, height,
                                  format, size, data);
    } else {
        glCompressedTexSubImage3D(scope.Target(), level, x, y, z, width, height, depth, format, size, data);
    }
}

void glNamedRenderbufferStorageMultisample(GLuint renderbuffer, GLsizei samples, GLenum internalFormat,
                                           GLsizei width, GLsizei height) {
    // Nothing else binds renderbuffers: the binding is left as it is.
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    // A sample count of 0 gives ordinary single-sampled storage.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, internalFormat, width, height);
}

void glTextureStorage1D(GLuint, GLsizei, GLenum, GLsizei) { ReportMissing("1D textures"); }
void glTextureStorage2DMultisample(GLuint, GLsizei, GLenum, GLsizei, GLsizei, GLboolean) {
    ReportMissing("multisampled textures");
}
void glTextureSubImage1D(GLuint, GLint, GLint, GLsizei, GLenum, GLenum, const void*) { ReportMissing("1D textures"); }
void glTextureParameteriv(GLuint, GLenum, const GLint*) { ReportMissing("texture swizzles"); }
void glTextureView(GLuint, GLenum, GLuint, GLenum, GLuint, GLuint, GLuint, GLuint) { ReportMissing("texture views"); }
// The destination is not written, so the caller's memory keeps what it held.
void glGetTextureImage(GLuint, GLint, GLenum, GLenum, GLsizei, void*) {
    ReportMissing("reading a texture's image back");
}

// A name without a record or a location out of range is ignored, as in the format and binding
// functions below. Marking the record changed makes the next draw compare its attributes again.
void glEnableVertexArrayAttrib(GLuint vertexArray, GLuint index) {
    VertexArrayRecord* record = RecordOf(vertexArray);
    if (record != nullptr && index < kMaxVertexAttributes) {
        record->attributes[index].enabled = true;
        record->changed = true;
    }
}

void glVertexArrayAttribFormat(GLuint vertexArray, GLuint index, GLint size, GLenum type, GLboolean normalized,
                               GLuint relativeOffset) {
    VertexArrayRecord* record = RecordOf(vertexArray);
    if (record == nullptr || index >= kMaxVertexAttributes) {
        return;
    }
    // OpenGL accepts GL_BGRA in place of a component count, and that constant is far above 4.
    if (size < 1 || size > 4) {
        static bool reported = false;
        ReportOnce(reported, "graphics: WebGL 2 reads vertex attributes of 1 to 4 components in RGBA order; "
                             "BGRA vertex data is not read\n");
    }
    auto& attribute = record->attributes[index];
    attribute.size = size;
    attribute.type = type;
    attribute.normalized = normalized == GL_TRUE;
    // Written each time, so an attribute that was set up as integer before goes back to the
    // converting pointer call.
    attribute.integer = false;
    attribute.relativeOffset = relativeOffset;
    record->changed = true;
}

void glVertexArrayAttribIFormat(GLuint vertexArray, GLuint index, GLint size, GLenum type, GLuint relativeOffset) {
    VertexArrayRecord* record = RecordOf(vertexArray);
    if (record == nullptr || index >= kMaxVertexAttributes) {
        return;
    }
    auto& attribute = record->attributes[index];
    attribute.size = size;
    attribute.type = type;
    attribute.normalized = false;
    attribute.integer = true;
    attribute.relativeOffset = relativeOffset;
    record->changed = true;
}

// Several attributes may name the same binding slot, so that one vertex buffer call supplies
// interleaved data to all of them.
void glVertexArrayAttribBinding(GLuint vertexArray, GLuint index, GLuint binding) {
    VertexArrayRecord* record = RecordOf(vertexArray);
    if (record != nullptr && index < kMaxVertexAttributes) {
        record->attributes[index].binding = binding;
        record->changed = true;
    }
}

// OpenGL 4.5 keeps the divisor on the binding slot and WebGL 2 on the attribute, so it is recorded
// per slot here and set per attribute in ApplyPointers.
void glVertexArrayBindingDivisor(GLuint vertexArray, GLuint binding, GLuint divisor) {
    VertexArrayRecord* record = RecordOf(vertexArray);
    if (record != nullptr && binding < kMaxVertexBindings) {
        record->bindings[binding].divisor = divisor;
        record->changed = true;
    }
}

// Only recorded: the pointers are set before the next draw that reads this vertex array, and
// only those that changed.
void glVertexArrayVertexBuffer(GLuint vertexArray, GLuint binding, GLuint buffer, GLintptr offset, GLsizei stride) {
    VertexArrayRecord* record = RecordOf(vertexArray);
    if (record == nullptr || binding >= kMaxVertexBindings) {
        return;
    }
    auto& slot = record->bindings[binding];
    // Giving the same buffer, offset and stride again leaves the record unchanged, so the next
    // draw can still take the early return in ApplyPointers.
    if (slot.buffer != buffer || slot.offset != offset || slot.stride != stride) {
        slot.buffer = buffer;
        slot.offset = offset;
        slot.stride = stride;
        record->changed = true;
    }
}

void glVertexArrayElementBuffer(GLuint vertexArray, GLuint buffer) {
    VertexArrayRecord* record = RecordOf(vertexArray);
    // From here on BufferWriteScope writes this buffer through the element-array binding. Name 0
    // means no buffer and is not entered.
    if (buffer != 0 && ElementBuffers().count(buffer) == 0) {
        ElementBuffers().insert(buffer);
    }
    if (record != nullptr && record->elementBuffer == buffer) {
        return;
    }
    // The index buffer is bound at once and not left for the draw. The scope makes the binding
    // land in the named array, whichever one the caller has bound.
    VertexArrayScope scope(vertexArray);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
    if (record != nullptr) {
        record->elementBuffer = buffer;
    }
}

void glDrawElementsBaseVertex(GLenum mode, GLsizei count, GLenum type, const void* indices, GLint baseVertex) {
    // Pointers moved on for one base vertex stay so for the next draw with the same one (the
    // ships that share a model): they are set again only when the base vertex changes.
    VertexArrayRecord* record = Bound().vertexArrayRecord;
    // WebGL 2's draw takes no base vertex, so the pointers have to carry it: index 5 with base
    // vertex 100 must read vertex 105, which at a stride of 32 bytes means starting 3200 bytes
    // further on. When no attribute reads per-vertex data the base makes no difference, and
    // passing the applied one back avoids setting pointers again.
    if (record != nullptr) {
        ApplyPointers(*record, gpu::webgl::ReadsPerVertexData(*record) ? baseVertex : record->appliedBaseVertex);
    }
    glDrawElements(mode, count, type, indices);
}

void glViewportIndexedf(GLuint index, GLfloat x, GLfloat y, GLfloat width, GLfloat height) {
    if (index == 0) {
        // glViewport takes whole pixels. Halves round away from zero, so 100.5 becomes 101. Other
        // indices are ignored, as there is a single viewport.
        glViewport(static_cast<GLint>(std::lround(x)), static_cast<GLint>(std::lround(y)),
                   static_cast<GLsizei>(std::lround(width)), static_cast<GLsizei>(std::lround(height)));
    }
}

void glDepthRangeIndexed(GLuint index, double nearValue, double farValue) {
    if (index == 0) {
        glDepthRangef(static_cast<GLfloat>(nearValue), static_cast<GLfloat>(farValue));
    }
}

void glEnablei(GLenum capability, GLuint index) {
    // Here one switch covers all draw buffers, so buffer 0 decides for all of them. Enabling
    // blending for buffer 1 alone has no effect.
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
    // Blend factors, like the equations and colour mask below, are set once for all draw buffers
    // and follow buffer 0.
    if (buffer == 0) {
        glBlendFuncSeparate(srcRgb, dstRgb, srcAlpha, dstAlpha);
    }
}

void glBlendEquationSeparatei(GLuint buffer, GLenum modeRgb, GLenum modeAlpha) {
    if (buffer == 0) {
        glBlendEquationSeparate(modeRgb, modeAlpha);
    }
}

void glColorMaski(GLuint buffer, GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha) {
    if (buffer == 0) {
        glColorMask(red, green, blue, alpha);
    }
}

void glSampleMaski(GLuint, GLbitfield mask) {
    // A mask with all 32 bits set leaves every sample writable, which is what happens without a
    // mask, so only other values are reported.
    if (mask != 0xFFFFFFFFu) {
        static bool reported = false;
        ReportOnce(reported, "graphics: WebGL 2 has no sample mask; all samples are written\n");
    }
}

void glPolygonMode(GLenum, GLenum mode) {
    // Filling is what WebGL 2 does anyway, so asking for it needs no call.
    if (mode != GL_FILL) {
        static bool reported = false;
        ReportOnce(reported, "graphics: WebGL 2 draws polygons filled only; wireframe is drawn filled\n");
    }
}
