#include "gpu/webgl/webgl_vertex_arrays.h"

#include <gtest/gtest.h>

namespace gpu_test {
namespace {

using gpu::webgl::AttributePointer;
using gpu::webgl::AttributePointers;
using gpu::webgl::kAllBindings;
using gpu::webgl::ReadsPerVertexData;
using gpu::webgl::VertexArrayRecord;

constexpr std::uint32_t kFloat = 0x1406;
constexpr std::uint32_t kUnsignedByte = 0x1401;

// Positions and colours interleaved in binding 0 (stride 16), per-instance offsets in binding 1
// (stride 8, one element per instance).
VertexArrayRecord InterleavedWithInstances() {
    VertexArrayRecord record;
    record.attributes[0] = {true, 3, kFloat, false, false, 0, 0};
    record.attributes[1] = {true, 4, kUnsignedByte, true, false, 12, 0};
    record.attributes[2] = {true, 2, kFloat, false, false, 0, 1};
    record.bindings[0] = {7, 64, 16, 0};
    record.bindings[1] = {9, 0, 8, 1};
    return record;
}

const AttributePointer& At(const std::vector<AttributePointer>& pointers, std::uint32_t location) {
    for (const AttributePointer& pointer : pointers) {
        if (pointer.location == location) {
            return pointer;
        }
    }
    static const AttributePointer missing{~0u};
    return missing;
}

TEST(WebGlVertexArrays, PointersCarryFormatBufferAndOffsets) {
    const auto pointers = AttributePointers(InterleavedWithInstances(), kAllBindings, 0);
    ASSERT_EQ(pointers.size(), gpu::webgl::kMaxVertexAttributes);
    const AttributePointer& colour = At(pointers, 1);
    EXPECT_TRUE(colour.enabled);
    EXPECT_EQ(colour.buffer, 7u);
    EXPECT_EQ(colour.size, 4);
    EXPECT_EQ(colour.type, kUnsignedByte);
    EXPECT_TRUE(colour.normalized);
    EXPECT_EQ(colour.stride, 16);
    EXPECT_EQ(colour.offset, 64 + 12);
    EXPECT_EQ(At(pointers, 2).divisor, 1u);
    // Locations the layout does not feed read the generic value.
    EXPECT_FALSE(At(pointers, 3).enabled);
}

TEST(WebGlVertexArrays, BaseVertexMovesPerVertexDataOnly) {
    struct Case {
        std::int32_t baseVertex;
        std::uint32_t location;
        std::int64_t offset;
    };
    const Case cases[] = {
        {0, 0, 64},          {5, 0, 64 + 5 * 16}, {5, 1, 64 + 12 + 5 * 16},
        {-2, 0, 64 - 2 * 16}, {5, 2, 0},           {-2, 2, 0},
    };
    const VertexArrayRecord record = InterleavedWithInstances();
    for (const Case& c : cases) {
        SCOPED_TRACE("base vertex " + std::to_string(c.baseVertex) + ", location " + std::to_string(c.location));
        EXPECT_EQ(At(AttributePointers(record, kAllBindings, c.baseVertex), c.location).offset, c.offset);
    }
}

TEST(WebGlVertexArrays, OneBindingYieldsOnlyItsAttributes) {
    const auto pointers = AttributePointers(InterleavedWithInstances(), 1, 0);
    ASSERT_EQ(pointers.size(), 1u);
    EXPECT_EQ(pointers[0].location, 2u);
    EXPECT_EQ(pointers[0].buffer, 9u);
}

TEST(WebGlVertexArrays, AttributesWithoutBufferOrNotEnabledAreDisabled) {
    VertexArrayRecord record = InterleavedWithInstances();
    record.bindings[1].buffer = 0;
    record.attributes[1].enabled = false;
    const auto pointers = AttributePointers(record, kAllBindings, 0);
    EXPECT_TRUE(At(pointers, 0).enabled);
    EXPECT_FALSE(At(pointers, 1).enabled);
    EXPECT_FALSE(At(pointers, 2).enabled);
}

TEST(WebGlVertexArrays, BaseVertexMattersOnlyWithPerVertexData) {
    struct Case {
        const char* name;
        VertexArrayRecord record;
        bool reads;
    };
    VertexArrayRecord instancesOnly = InterleavedWithInstances();
    instancesOnly.bindings[0].buffer = 0;
    VertexArrayRecord noneEnabled = InterleavedWithInstances();
    for (auto& attribute : noneEnabled.attributes) {
        attribute.enabled = false;
    }
    const Case cases[] = {
        {"interleaved with instances", InterleavedWithInstances(), true},
        {"instances only", instancesOnly, false},
        {"nothing enabled", noneEnabled, false},
        {"empty", VertexArrayRecord{}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadsPerVertexData(c.record), c.reads);
    }
}

} // namespace
} // namespace gpu_test
