/*
 * Works out which attribute pointers a vertex array record amounts to, and whether they need
 * setting again. PointersOf joins each attribute's format with its buffer binding,
 * ReadsDifferently compares the result with an earlier one, and ReadsPerVertexData tells whether
 * the base vertex matters. All three work on plain records and keep no state.
 */
#include "gpu/webgl/webgl_vertex_arrays.h"

namespace gpu::webgl {

void PointersOf(const VertexArrayRecord& record, std::int32_t baseVertex, AttributePointers& pointers) {
    for (std::uint32_t location = 0; location < kMaxVertexAttributes; ++location) {
        const VertexAttributeFormat& format = record.attributes[location];
        AttributePointer& pointer = pointers[location];
        pointer = AttributePointer{};
        // An attribute naming a binding out of range stays at the defaults, hence disabled.
        if (format.binding >= kMaxVertexBindings) {
            continue;
        }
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
        // With offset 64, relative offset 12, stride 32 and base vertex 10 the pointer starts at
        // 64 + 12 + 320 = 396. The product is taken in 64 bits so that large base vertices do not
        // overflow.
        if (source.divisor == 0) {
            pointer.offset += static_cast<std::int64_t>(baseVertex) * source.stride;
        }
    }
}

bool ReadsDifferently(const AttributePointer& want, const AttributePointer& have) {
    if (!want.enabled || !have.enabled) {
        return want.enabled != have.enabled;
    }
    return want.buffer != have.buffer || want.size != have.size || want.type != have.type ||
           want.normalized != have.normalized || want.integer != have.integer || want.stride != have.stride ||
           want.offset != have.offset || want.divisor != have.divisor;
}

// Its conditions have to match those of PointersOf: when this is false, no enabled pointer there
// depends on the base vertex.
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
