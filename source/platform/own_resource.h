#pragma once

#include <cstddef>
#include <optional>
#include <span>

namespace platform {

// The bytes of one of the executable's own resources, found the backend's way (linked in, the
// module's resource section, or fetched by the page); nothing when it carries no such resource.
// They stay valid for the life of the process.
std::optional<std::span<const std::byte>> OwnResource(int id);

} // namespace platform
