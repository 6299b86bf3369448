#include "platform/own_resource.h"
#include "platform/resources.h"

// Defined by the assembled archive object; weak so that a program linked without it finds no resource.
extern "C" {
extern const unsigned char demo_resource_129_begin[] __attribute__((weak));
extern const unsigned char demo_resource_129_end[] __attribute__((weak));
}

namespace platform {

std::optional<std::span<const std::byte>> OwnResource(int id) {
    if (id != kArchiveResourceId || demo_resource_129_begin == nullptr || demo_resource_129_end == nullptr) {
        return std::nullopt;
    }
    const auto* begin = reinterpret_cast<const std::byte*>(demo_resource_129_begin);
    const auto* end = reinterpret_cast<const std::byte*>(demo_resource_129_end);
    return std::span<const std::byte>(begin, end);
}

} // namespace platform
