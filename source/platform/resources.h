#pragma once

#include <cstddef>
#include <optional>
#include <span>

namespace platform {

// The identifier of the embedded ZIP archive among the executable's resources.
inline constexpr int kArchiveResourceId = 129;

// The bytes of one of the executable's own resources. They belong to the executable image and stay
// valid for the life of the process. Nothing when the executable does not carry that resource.
std::optional<std::span<const std::byte>> FindResource(int id);

// Tests stand in other bytes (or none) for a resource while the object lives.
class ScopedResourceOverride {
public:
    ScopedResourceOverride(int id, std::optional<std::span<const std::byte>> bytes);
    ~ScopedResourceOverride();
    ScopedResourceOverride(const ScopedResourceOverride&) = delete;
    ScopedResourceOverride& operator=(const ScopedResourceOverride&) = delete;

private:
    int m_id;
};

} // namespace platform
