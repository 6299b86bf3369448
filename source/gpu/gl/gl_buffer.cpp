/*
 * Holds one OpenGL buffer and the two ways its contents change after creation. A Dynamic buffer
 * keeps a full copy in m_shadow: Map lends out that memory and Unmap uploads it, so writes reach
 * OpenGL only at Unmap. A Default buffer has no such copy and changes through Update.
 */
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
    glCreateBuffers(1, &m_name);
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
    // Both accepted map types behave alike: the shadow still holds the previous bytes, even after
    // WriteDiscard.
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
    // Specifying the whole store again lets earlier draws keep the old storage.
    glNamedBufferData(m_name, m_desc.byteWidth, m_shadow.data(), GL_DYNAMIC_DRAW);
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
