#include "gpu/gl/gl_objects.h"

#include <cstring>

namespace gpu {

GlBuffer::GlBuffer(GlCore* core, const BufferDesc& desc) : m_core(core), m_desc(desc) {}

GlBuffer::~GlBuffer() {
    m_core->MakeCurrent();
    glDeleteBuffers(1, &m_name);
}

Result GlBuffer::Initialise(const SubresourceData* initialData) {
    m_core->MakeCurrent();
    ClearGlErrors();
    glCreateBuffers(1, &m_name);
    if ((m_desc.bindFlags & kBindIndexBuffer) != 0) {
        // WebGL fixes at a buffer's first binding whether it holds indices, and refuses to bind it
        // the other way afterwards: an index buffer is first bound as one, to a vertex array made
        // for the purpose. Elsewhere this costs nothing that matters.
        GLuint vertexArray = 0;
        glCreateVertexArrays(1, &vertexArray);
        glVertexArrayElementBuffer(vertexArray, m_name);
        glDeleteVertexArrays(1, &vertexArray);
    }
    const void* data = initialData != nullptr ? initialData->data : nullptr;
    if (m_desc.usage == Usage::Dynamic) {
        m_shadow.assign(m_desc.byteWidth, 0);
        if (data != nullptr) {
            std::memcpy(m_shadow.data(), data, m_desc.byteWidth);
        }
        glNamedBufferData(m_name, m_desc.byteWidth, m_shadow.data(), GL_DYNAMIC_DRAW);
    } else {
        glNamedBufferData(m_name, m_desc.byteWidth, data, GL_STATIC_DRAW);
    }
    return glGetError() == GL_NO_ERROR ? kOk : kOutOfMemory;
}

Result GlBuffer::Map(MapType type, MappedSubresource* mapped) {
    if (mapped == nullptr || m_desc.usage != Usage::Dynamic || (m_desc.cpuAccessFlags & kCpuAccessWrite) == 0 ||
        (type != MapType::WriteDiscard && type != MapType::WriteNoOverwrite) || m_mapped) {
        return kInvalidArg;
    }
    m_mapped = true;
    m_discard = type == MapType::WriteDiscard;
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
    // The data goes into the store the buffer has. A discarding map lets the driver drop the old
    // contents first, so that draws still reading them are not waited for.
    if (m_discard && m_core->Capabilities().bufferInvalidation) {
        glInvalidateBufferData(m_name);
    }
    glNamedBufferSubData(m_name, 0, m_desc.byteWidth, m_shadow.data());
}

void GlBuffer::Update(const Box* box, const void* data) {
    std::uint32_t begin = 0;
    std::uint32_t end = m_desc.byteWidth;
    if (box != nullptr) {
        begin = box->left;
        end = box->right;
    }
    // The box counts bytes from left up to but excluding right; an empty range such as 16..16 is
    // dropped.
    if (data == nullptr || begin >= end || end > m_desc.byteWidth || m_desc.usage != Usage::Default) {
        return;
    }
    m_core->MakeCurrent();
    glNamedBufferSubData(m_name, begin, end - begin, data);
}

} // namespace gpu
