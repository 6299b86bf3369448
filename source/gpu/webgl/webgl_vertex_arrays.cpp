/*
 * Joins each attribute's format with the buffer binding it names to give the pointers WebGL needs,
 * and tells whether a base vertex matters for a record. Both functions only read the record.
 */
#include "gpu/webgl/webgl_vertex_arrays.h"

namespace gpu::webgl {

std::vector<AttributePointer> AttributePointers(const VertexArrayRecord& record, std::uint32_t binding,
                                                std::int32_t baseVertex) {
    std::vector<AttributePointer> pointers;
    for (std::uint32_t location = 0; location < kMaxVertexAttributes; ++location) {
        const VertexAttributeFormat& format = record.attributes[location];
        if (binding != kAllBindings && format.binding != binding) {
            continue;
        }
        AttributePointer pointer;
        pointer.location = location;
        // A binding index out of range leaves the pointer at its defaults, disabled with buffer 0.
        // It is still pushed, so kAllBindings gives one entry per location, in order.
        if (format.binding < kMaxVertexBindings) {
            const VertexBufferBinding& source = record.bindings[format.binding];
            pointer.enabled = format.enabled && source.buffer != 0;
            pointer.buffer = source.buffer;
            pointer.size = format.size;
            pointer.type = format.type;
            pointer.normalized = format.normalized;
            pointer.integer = format.integer;
            pointer.stride = source.stride;
            pointer.divisor = source.divisor;
            pointer.offset = source.offset + format.relativeOffset;
            // Source offset 100, relative offset 8, stride 12 and base vertex 5 give 108 + 60 =
            // 168. The cast widens the product to 64 bits before it can overflow.
            if (source.divisor == 0) {
                pointer.offset += static_cast<std::int64_t>(baseVertex) * source.stride;
            }
        }
        pointers.push_back(pointer);
    }
    return pointers;
}

bool ReadsPerVertexData(const VertexArrayRecord& record) {
    for (const VertexAttributeFormat& format : record.attributes) {
        if (format.enabled && format.binding < kMaxVertexBindings && record.bindings[format.binding].buffer != 0 &&
            record.bindings[format.binding].divisor == 0) {
            return true;
        }
    }
    return false;
}

} // namespace gpu::webgl
