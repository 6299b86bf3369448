#pragma once

#include <cstdint>
#include <vector>

namespace gpu {

// Removes from a SPIR-V module the members of uniform blocks (constant buffers) that the shader
// never reads, so that padding HLSL packs where std140 cannot place it is never checked or declared.
// A member counts as read when an access chain on the block's variable names it; the later members
// are renumbered wherever their index appears, and their offsets are kept. A block whose use is not
// fully understood (the whole block loaded, copied or handed to a function, an index that is not a
// constant, the type referenced elsewhere) keeps all its members, as does a block none of whose
// members is read. A module in which nothing is removed comes back word for word.
std::vector<std::uint32_t> RemoveUnreadBlockMembers(std::vector<std::uint32_t> words);

} // namespace gpu
