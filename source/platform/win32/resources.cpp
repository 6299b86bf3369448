#include "platform/resources.h"

#include <windows.h>
// windows.h names the system function FindResource as a macro; ours is platform::FindResource.
#undef FindResource

#include <map>

namespace platform {
namespace {

std::map<int, std::optional<std::span<const std::byte>>>& Overrides() {
    static std::map<int, std::optional<std::span<const std::byte>>> overrides;
    return overrides;
}

// A raw-data resource of the executable's own module. Resource memory is part of the loaded image:
// nothing to free, valid until the process ends.
std::optional<std::span<const std::byte>> ModuleResource(int id) {
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10)); // RT_RCDATA
    if (found == nullptr) {
        return std::nullopt;
    }
    HGLOBAL loaded = LoadResource(nullptr, found);
    if (loaded == nullptr) {
        return std::nullopt;
    }
    const void* bytes = LockResource(loaded);
    if (bytes == nullptr) {
        return std::nullopt;
    }
    const DWORD size = SizeofResource(nullptr, found);
    return std::span<const std::byte>(static_cast<const std::byte*>(bytes), size);
}

} // namespace

std::optional<std::span<const std::byte>> FindResource(int id) {
    const auto found = Overrides().find(id);
    if (found != Overrides().end()) {
        return found->second;
    }
    return ModuleResource(id);
}

ScopedResourceOverride::ScopedResourceOverride(int id, std::optional<std::span<const std::byte>> bytes)
    : m_id(id) {
    Overrides()[id] = bytes;
}

ScopedResourceOverride::~ScopedResourceOverride() { Overrides().erase(m_id); }

} // namespace platform
