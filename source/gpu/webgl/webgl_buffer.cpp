#include "gpu/gl/gl_objects.h"

#include <cstring>

// Buffers on WebGL 2, which fixes at its first binding whether a buffer holds indices or anything
// else, and refuses to bind it the other way afterwards: index buffers are written through the
// element-array binding (of a vertex array of their own, since that binding belongs to the bound
// vertex array), all others through the copy-write binding.
namespace gpu {
namespace {

bool HoldsIndices(const BufferDesc& desc) { return (desc.bindFlags & kBindIndexBuffer) != 0; }

// Binds a buffer where data is written into it, for the lifetime of the scope.
class WriteBinding {
public:
    WriteBinding(GLuint buffer, bool indices) : m_indices(indices) {
        if (m_indices) {
            GLint previous = 0;
            glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previous);
            m_previousVertexArray = static_cast<GLuint>(previous);
            glGenVertexArrays(1, &m_vertexArray);
            glBindVertexArray(m_vertexArray);
        }
        glBindBuffer(Target(), buffer);
    }
    ~WriteBinding() {
        glBindBuffer(Target(), 0);
        if (m_indices) {
            glBindVertexArray(m_previousVertexArray);
            glDeleteVertexArrays(1, &m_vertexArray);
        }
    }
    WriteBinding(const WriteBinding&) = delete;
    WriteBinding& operator=(const WriteBinding&) = delete;
    GLenum Target() const { return m_indices ? GL_ELEMENT_ARRAY_BUFFER : GL_COPY_WRITE_BUFFER; }

private:
    bool m_indices;
    GLuint m_vertexArray = 0;
    GLuint m_previousVertexArray = 0;
};

} // namespace

GlBuffer::GlBuffer(GlCore* core, const BufferDesc& desc) : m_core(core), m_desc(desc) {}

GlBuffer::~GlBuffer() {
    m_core->MakeCurrent();
    glDeleteBuffers(1, &m_name);
}

Result GlBuffer::Initialise(const SubresourceData* initialData) {
    m_core->MakeCurrent();
    while (glGetError() != GL_NO_ERROR) {
    }
    glCreateBuffers(1, &m_name);
    const void* data = initialData != nullptr ? initialData->data : nullptr;
    WriteBinding binding(m_name, HoldsIndices(m_desc));
    if (m_desc.usage == Usage::Dynamic) {
        m_shadow.assign(m_desc.byteWidth, 0);
        if (data != nullptr) {
            std::memcpy(m_shadow.data(), data, m_desc.byteWidth);
        }
        glBufferData(binding.Target(), m_desc.byteWidth, m_shadow.data(), GL_DYNAMIC_DRAW);
    } else {
        glBufferData(binding.Target(), m_desc.byteWidth, data, GL_STATIC_DRAW);
    }
    return glGetError() == GL_NO_ERROR ? kOk : kOutOfMemory;
}

Result GlBuffer::Map(MapType type, MappedSubresource* mapped) {
    if (mapped == nullptr || m_desc.usage != Usage::Dynamic || (m_desc.cpuAccessFlags & kCpuAccessWrite) == 0 ||
        (type != MapType::WriteDiscard && type != MapType::WriteNoOverwrite) || m_mapped) {
        return kInvalidArg;
    }
    m_mapped = true;
    mapped->data = m_shadow.data();
    mapped->rowPitch = m_desc.byteWidth;
    mapped->depthPitch = m_desc.byteWidth;
    return kOk;
}

void GlBuffer::Unmap() {
    if (!m_mapped) {
        return;
    }
    m_mapped = false;
    m_core->MakeCurrent();
    WriteBinding binding(m_name, HoldsIndices(m_desc));
    glBufferData(binding.Target(), m_desc.byteWidth, m_shadow.data(), GL_DYNAMIC_DRAW);
}

void GlBuffer::Update(const Box* box, const void* data) {
    std::uint32_t begin = 0;
    std::uint32_t end = m_desc.byteWidth;
    if (box != nullptr) {
        begin = box->left;
        end = box->right;
    }
    if (data == nullptr || begin >= end || end > m_desc.byteWidth || m_desc.usage != Usage::Default) {
        return;
    }
    m_core->MakeCurrent();
    WriteBinding binding(m_name, HoldsIndices(m_desc));
    glBufferSubData(binding.Target(), begin, end - begin, data);
}

} // namespace gpu
