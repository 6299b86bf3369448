#include "platform/own_resource.h"

#include <windows.h>

namespace platform {

// A raw-data resource of the executable's own module. Resource memory is part of the loaded image:
// nothing to free, valid until the process ends.
std::optional<std::span<const std::byte>> OwnResource(int id) {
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

} // namespace platform
