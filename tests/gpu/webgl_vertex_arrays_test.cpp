/*
 * Checks how a vertex array's record of attributes and bindings becomes one pointer per location,
 * and which of those pointers differ between two draws. Most tests start from the same interleaved
 * record, change a field or the base vertex, and pass it through PointersOf. Changed then compares
 * two such results location by location. WebGL 2 has no draw call with a base vertex, so the base
 * vertex has to be worked into the pointers' offsets, which is why it appears throughout.
 */
#include "gpu/webgl/webgl_vertex_arrays.h"

#include <gtest/gtest.h>

namespace gpu_test {
namespace {

using gpu::webgl::AttributePointer;
using gpu::webgl::AttributePointers;
using gpu::webgl::kMaxVertexAttributes;
using gpu::webgl::PointersOf;
using gpu::webgl::ReadsDifferently;
using gpu::webgl::ReadsPerVertexData;
using gpu::webgl::VertexArrayRecord;

constexpr std::uint32_t kFloat = 0x1406;
constexpr std::uint32_t kUnsignedByte = 0x1401;

// Positions and colours interleaved in binding 0 (stride 16), per-instance offsets in binding 1
// (stride 8, one element per instance).
VertexArrayRecord InterleavedWithInstances() {
    VertexArrayRecord record;
    // The position takes three floats, 12 bytes, so the colour starts at 12; its four bytes fill
    // the stride of 16. The last number of each attribute is the binding it reads from.
    record.attributes[0] = {true, 3, kFloat, false, false, 0, 0};
    record.attributes[1] = {true, 4, kUnsignedByte, true, false, 12, 0};
    record.attributes[2] = {true, 2, kFloat, false, false, 0, 1};
    // Buffer, offset, stride and divisor. A divisor of 0 advances per vertex, and 1 advances once
    // per instance.
    record.bindings[0] = {7, 64, 16, 0};
    record.bindings[1] = {9, 0, 8, 1};
    return record;
}

// The locations whose pointers must be set again to go from `have` to `want`.
std::vector<std::uint32_t> Changed(const AttributePointers& want, const AttributePointers& have) {
    std::vector<std::uint32_t> locations;
    for (std::uint32_t location = 0; location < kMaxVertexAttributes; ++location) {
        // Locations are visited in ascending order, so the result can be compared with a plain
        // list.
        if (ReadsDifferently(want[location], have[location])) {
            locations.push_back(location);
        }
    }
    return locations;
}

TEST(WebGlVertexArrays, PointersCarryFormatBufferAndOffsets) {
    AttributePointers pointers;
    PointersOf(InterleavedWithInstances(), 0, pointers);
    const AttributePointer& colour = pointers[1];
    EXPECT_TRUE(colour.enabled);
    EXPECT_EQ(colour.buffer, 7u);
    EXPECT_EQ(colour.size, 4);
    EXPECT_EQ(colour.type, kUnsignedByte);
    EXPECT_TRUE(colour.normalized);
    EXPECT_EQ(colour.stride, 16);
    // The binding's offset plus the attribute's offset within the vertex, 76 in all.
    EXPECT_EQ(colour.offset, 64 + 12);
    EXPECT_EQ(pointers[2].divisor, 1u);
    EXPECT_EQ(pointers[2].buffer, 9u);
    // Locations the layout does not feed read the generic value.
    EXPECT_FALSE(pointers[3].enabled);
}

TEST(WebGlVertexArrays, BaseVertexMovesPerVertexDataOnly) {
    struct Case {
        std::int32_t baseVertex;
        std::uint32_t location;
        std::int64_t offset;
    };
    // A base vertex of 5 moves location 0 by 5 * 16 = 80 bytes, from 64 to 144, and a negative one
    // moves it back: -2 gives 32. Location 2 advances per instance and stays at 0 in both
    // directions.
    const Case cases[] = {
        {0, 0, 64},          {5, 0, 64 + 5 * 16}, {5, 1, 64 + 12 + 5 * 16},
        {-2, 0, 64 - 2 * 16}, {5, 2, 0},           {-2, 2, 0},
    };
    const VertexArrayRecord record = InterleavedWithInstances();
    for (const Case& c : cases) {
        SCOPED_TRACE("base vertex " + std::to_string(c.baseVertex) + ", location " + std::to_string(c.location));
        AttributePointers pointers;
        PointersOf(record, c.baseVertex, pointers);
        EXPECT_EQ(pointers[c.location].offset, c.offset);
    }
}

TEST(WebGlVertexArrays, AttributesWithoutBufferOrNotEnabledAreDisabled) {
    VertexArrayRecord record = InterleavedWithInstances();
    // Buffer 0 means none is bound, so location 2 is switched off although its attribute is still
    // enabled.
    record.bindings[1].buffer = 0;
    record.attributes[1].enabled = false;
    AttributePointers pointers;
    PointersOf(record, 0, pointers);
    EXPECT_TRUE(pointers[0].enabled);
    EXPECT_FALSE(pointers[1].enabled);
    EXPECT_FALSE(pointers[2].enabled);
}

// What a draw must set again after the draw before it: nothing for the same layout and buffers
// (the ships sharing a model), only the locations a changed binding or base vertex feeds.
TEST(WebGlVertexArrays, OnlyPointersThatReadOtherwiseAreSetAgain) {
    struct Case {
        const char* name;
        // Applied to a fresh copy of the common record, so no case sees another's change.
        void (*change)(VertexArrayRecord&);
        std::int32_t baseVertex;
        std::vector<std::uint32_t> changed;
    };
    // A base vertex of 3 shifts locations 0 and 1 by 48 bytes and leaves the instance data of
    // location 2 alone. Location 5 is disabled before and after, so its new size makes no
    // difference.
    const Case cases[] = {
        {"the same draw again", [](VertexArrayRecord&) {}, 0, {}},
        {"another per-vertex buffer", [](VertexArrayRecord& r) { r.bindings[0].buffer = 8; }, 0, {0, 1}},
        {"another instance buffer offset", [](VertexArrayRecord& r) { r.bindings[1].offset = 32; }, 0, {2}},
        {"another base vertex", [](VertexArrayRecord&) {}, 3, {0, 1}},
        {"an attribute disabled", [](VertexArrayRecord& r) { r.attributes[1].enabled = false; }, 0, {1}},
        {"a format of a location nobody reads", [](VertexArrayRecord& r) { r.attributes[5].size = 2; }, 0, {}},
    };
    AttributePointers before;
    // The state left by the draw before, shared by all cases.
    PointersOf(InterleavedWithInstances(), 0, before);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VertexArrayRecord record = InterleavedWithInstances();
        c.change(record);
        AttributePointers after;
        PointersOf(record, c.baseVertex, after);
        EXPECT_EQ(Changed(after, before), c.changed);
    }
}

TEST(WebGlVertexArrays, BaseVertexMattersOnlyWithPerVertexData) {
    struct Case {
        const char* name;
        VertexArrayRecord record;
        bool reads;
    };
    VertexArrayRecord instancesOnly = InterleavedWithInstances();
    // Takes the buffer from locations 0 and 1, which leaves only the per-instance location 2 to
    // read anything.
    instancesOnly.bindings[0].buffer = 0;
    VertexArrayRecord noneEnabled = InterleavedWithInstances();
    // The buffers stay bound here, so the answer has to depend on enabled attributes and not on
    // bindings alone.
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
