#pragma once

#include <spirv_cross/spirv_cross.hpp>

#include <cstdint>
#include <string>

namespace gpu {

// Constant buffers are packed by HLSL's rules but read by OpenGL with std140 (members may be placed
// at explicit offsets). Where HLSL puts a member somewhere std140 cannot (a vector straddling a
// 16-byte row, an array or matrix with another stride) the buffer would be misread: this returns a
// message naming the member, or an empty string when every member can be placed. `glSize`
// receives the size OpenGL needs for the block.
std::string CheckConstantBufferLayout(const spirv_cross::Compiler& compiler, const spirv_cross::SPIRType& block,
                                      const std::string& blockName, std::uint32_t* glSize);

} // namespace gpu
