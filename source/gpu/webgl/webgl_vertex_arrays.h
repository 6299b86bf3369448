#pragma once

#include <cstdint>
#include <vector>

// OpenGL 4.5 vertex arrays keep the format of each attribute apart from the buffer it reads;
// WebGL 2 only has vertex attribute pointers, which capture format and buffer together. A record
// of each vertex array's formats and bindings is kept, and the pointers that read the same data
// are set whenever a binding changes. WebGL 2 also lacks base vertices in indexed draws: per-vertex
// pointers are moved on by that many vertices for the draw. No OpenGL calls here.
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

struct VertexArrayRecord {
    VertexAttributeFormat attributes[kMaxVertexAttributes];
    VertexBufferBinding bindings[kMaxVertexBindings];
};

// One attribute location as WebGL 2 is to see it. A location that is disabled (not enabled in the
// record, or its binding holds no buffer) reads the current generic attribute value.
struct AttributePointer {
    std::uint32_t location = 0;
    bool enabled = false;
    std::uint32_t buffer = 0;
    std::int32_t size = 4;
    std::uint32_t type = 0;
    bool normalized = false;
    bool integer = false;
    std::int32_t stride = 0;
    std::int64_t offset = 0;
    std::uint32_t divisor = 0;
};

// The pointers of the attribute locations that read binding `binding` (all locations when
// `binding` is kAllBindings), with per-vertex data starting `baseVertex` vertices further on.
// Per-instance data is not moved: a base vertex counts vertices, not instances.
inline constexpr std::uint32_t kAllBindings = ~0u;
std::vector<AttributePointer> AttributePointers(const VertexArrayRecord& record, std::uint32_t binding,
                                                std::int32_t baseVertex);

// True when some per-vertex attribute of `record` reads a buffer, i.e. a base vertex changes what
// a draw reads.
bool ReadsPerVertexData(const VertexArrayRecord& record);

} // namespace gpu::webgl
