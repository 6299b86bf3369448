/*
 * Checks whether a constant buffer's declared offsets and strides can be kept under std140. The
 * struct walk and the member walk call each other for nested structs, passing sizes and alignments
 * upwards. The first problem found stops the walk and is returned unchanged through every level,
 * until the entry function adds the buffer's name.
 */
#include "gpu/shader_layout_check.h"

#include <algorithm>

namespace gpu {
namespace {

using spirv_cross::SPIRType;

std::uint32_t RoundUp(std::uint32_t value, std::uint32_t alignment) {
    // Relies on integer division and a nonzero alignment: for 16, 20 becomes 35 / 16 * 16 = 32,
    // while 16 stays 16.
    return (value + alignment - 1) / alignment * alignment;
}

// When problem is set, alignment and size are 0, so callers must test it before using them; the
// offset check divides by alignment.
struct Std140 {
    std::uint32_t alignment = 0;
    std::uint32_t size = 0;
    std::string problem;
};

Std140 LayoutOfStruct(const spirv_cross::Compiler& compiler, const SPIRType& type, const std::string& path);

// Alignment and size std140 gives a member of `type` (the member's own decorations are read from
// `parent`, member `index`).
Std140 LayoutOfMember(const spirv_cross::Compiler& compiler, const SPIRType& parent, std::uint32_t index,
                      const std::string& path) {
    const SPIRType& type = compiler.get_type(parent.member_types[index]);
    Std140 element;
    if (type.basetype == SPIRType::Struct) {
        element = LayoutOfStruct(compiler, type, path);
        if (!element.problem.empty()) {
            return element;
        }
    } else if (type.columns > 1) {
        // A matrix is an array of vectors (columns, or rows when stored row-major), 16 bytes apart.
        const bool rowMajor = compiler.has_member_decoration(parent.self, index, spv::DecorationRowMajor);
        // With 4 columns of 3 components, row-major storage holds 3 vectors (48 bytes) and
        // column-major 4 (64 bytes).
        const std::uint32_t vectors = rowMajor ? type.vecsize : type.columns;
        const std::uint32_t stride = compiler.type_struct_member_matrix_stride(parent, index);
        if (stride != 16) {
            return {0, 0, "'" + path + "' is a matrix whose rows are " + std::to_string(stride) +
                              " bytes apart; OpenGL needs 16"};
        }
        element = {16, 16 * vectors, {}};
    } else {
        const std::uint32_t bytes = type.width / 8;
        const std::uint32_t components = type.vecsize;
        element.size = bytes * components;
        // Three components align like four but keep their own size: a float3 has alignment 16 and
        // size 12, so a float may follow it at byte 12.
        element.alignment = components == 1 ? bytes : (components == 2 ? 2 * bytes : 4 * bytes);
    }
    if (type.array.empty()) {
        return element;
    }
    std::uint32_t count = 1;
    for (std::size_t i = 0; i < type.array.size(); ++i) {
        count *= type.array[i];
    }
    const std::uint32_t glStride = RoundUp(element.size, 16);
    const std::uint32_t stride = compiler.type_struct_member_array_stride(parent, index);
    if (stride != glStride) {
        return {0, 0, "'" + path + "' is an array whose elements are " + std::to_string(stride) +
                          " bytes apart; OpenGL places them " + std::to_string(glStride) + " bytes apart"};
    }
    // The last element's padding counts too: float[3] takes 48 bytes, so a member placed at byte
    // 36 is refused.
    return {16, glStride * count, {}};
}

Std140 LayoutOfStruct(const spirv_cross::Compiler& compiler, const SPIRType& type, const std::string& path) {
    std::uint32_t end = 0;
    for (std::uint32_t i = 0; i < type.member_types.size(); ++i) {
        std::string name = compiler.get_member_name(type.self, i);
        if (name.empty()) {
            name = "member " + std::to_string(i);
        }
        const std::string memberPath = path.empty() ? name : path + "." + name;
        const Std140 member = LayoutOfMember(compiler, type, i, memberPath);
        if (!member.problem.empty()) {
            return member;
        }
        const std::uint32_t offset = compiler.type_struct_member_offset(type, i);
        // Gaps are accepted, overlaps and misalignment are not. After a float at 0, a float3 at 4
        // fails because 4 is no multiple of 16; at 16 it passes.
        if (offset % member.alignment != 0 || offset < end) {
            return {0, 0, "'" + memberPath + "' is packed at byte " + std::to_string(offset) +
                              ", where OpenGL cannot place it (it needs a multiple of " +
                              std::to_string(member.alignment) + " from byte " + std::to_string(end) +
                              "); align it to a 16-byte boundary"};
        }
        end = offset + member.size;
    }
    return {16, RoundUp(end, 16), {}};
}

} // namespace

std::string CheckConstantBufferLayout(const spirv_cross::Compiler& compiler, const SPIRType& block,
                                      const std::string& blockName, std::uint32_t* glSize) {
    const Std140 layout = LayoutOfStruct(compiler, block, "");
    if (!layout.problem.empty()) {
        return "constant buffer '" + blockName + "': " + layout.problem;
    }
    // The size is written only on success and may be declined with null; the minimum of 16 covers
    // a block without members, whose computed size is 0.
    if (glSize != nullptr) {
        *glSize = std::max<std::uint32_t>(layout.size, 16);
    }
    return {};
}

} // namespace gpu
