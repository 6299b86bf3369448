#pragma once

#include <cstdint>

// OpenGL 4.5 vertex arrays keep the format of each attribute apart from the buffer it reads;
// WebGL 2 only has vertex attribute pointers, which capture format and buffer together. A record
// of each vertex array's formats and bindings is kept, together with the pointers last set on it,
// and before a draw only the pointers that differ from those are set again: a draw with the same
// layout and buffers as the one before costs no attribute calls. WebGL 2 also lacks base vertices
// in indexed draws: per-vertex pointers are moved on by that many vertices, and stay so until a
// draw with another base vertex. No OpenGL calls here.
namespace gpu::webgl {

inline constexpr std::uint32_t kMaxVertexAttributes = 16;
inline constexpr std::uint32_t kMaxVertexBindings = 16;

struct VertexAttributeFormat {
    bool enabled = false;
    std::int32_t size = 4; // components
    std::uint32_t type = 0x1406; // GL_FLOAT
    bool normalized = false;
    bool integer = false; // read as integers (glVertexAttribIPointer)
    std::uint32_t relativeOffset = 0;
    std::uint32_t binding = 0;
};

struct VertexBufferBinding {
    std::uint32_t buffer = 0; // 0: nothing bound
    std::int64_t offset = 0;
    std::int32_t stride = 0;
    std::uint32_t divisor = 0; // instances per element; 0 per vertex
};

// One attribute location as WebGL 2 is to see it. A location that is disabled (not enabled in the
// record, or its binding holds no buffer) reads the current generic attribute value.
struct AttributePointer {
    bool enabled = false;
    std::uint32_t buffer = 0;
    std::int32_t size = 4;
    std::uint32_t type = 0x1406;
    bool normalized = false;
    bool integer = false;
    std::int32_t stride = 0;
    std::int64_t offset = 0;
    std::uint32_t divisor = 0;
};

using AttributePointers = AttributePointer[kMaxVertexAttributes];

struct VertexArrayRecord {
    VertexAttributeFormat attributes[kMaxVertexAttributes];
    VertexBufferBinding bindings[kMaxVertexBindings];
    // What the pointers of the vertex array were last set to, and for which base vertex.
    AttributePointers applied;
    std::int32_t appliedBaseVertex = 0;
    // Whether formats or bindings changed since the pointers were set.
    bool changed = true;
    // The index buffer bound to the vertex array.
    std::uint32_t elementBuffer = 0;
};

// The pointers of every attribute location of `record`, with per-vertex data starting
// `baseVertex` vertices further on. Per-instance data is not moved: a base vertex counts
// vertices, not instances.
void PointersOf(const VertexArrayRecord& record, std::int32_t baseVertex, AttributePointers& pointers);

// Whether setting `want` where `have` is set changes what is read (two disabled pointers are
// the same whatever else they hold).
bool ReadsDifferently(const AttributePointer& want, const AttributePointer& have);

// True when some per-vertex attribute of `record` reads a buffer, i.e. a base vertex changes what
// a draw reads.
bool ReadsPerVertexData(const VertexArrayRecord& record);

} // namespace gpu::webgl
