/*
 * Looks a resource up first among the overrides, then in the archive linked into the executable.
 * ScopedResourceOverride adds its entry to the shared map on construction and removes it on
 * destruction.
 */
#include "platform/resources.h"

#include <map>

// Defined by the assembled archive object; weak so that a program linked without it finds no resource.
extern "C" {
extern const unsigned char demo_resource_129_begin[] __attribute__((weak));
extern const unsigned char demo_resource_129_end[] __attribute__((weak));
}

namespace platform {
namespace {

std::map<int, std::optional<std::span<const std::byte>>>& Overrides() {
    static std::map<int, std::optional<std::span<const std::byte>>> overrides;
    return overrides;
}

std::optional<std::span<const std::byte>> LinkedResource(int id) {
    // An unresolved weak symbol has a null address, so this test detects a program linked without
    // the archive.
    if (id != kArchiveResourceId || demo_resource_129_begin == nullptr || demo_resource_129_end == nullptr) {
        return std::nullopt;
    }
    const auto* begin = reinterpret_cast<const std::byte*>(demo_resource_129_begin);
    const auto* end = reinterpret_cast<const std::byte*>(demo_resource_129_end);
    return std::span<const std::byte>(begin, end);
}

} // namespace

std::optional<std::span<const std::byte>> FindResource(int id) {
    const auto found = Overrides().find(id);
    if (found != Overrides().end()) {
        // An override holding nullopt is returned as it is, which hides the linked resource.
        return found->second;
    }
    return LinkedResource(id);
}

ScopedResourceOverride::ScopedResourceOverride(int id, std::optional<std::span<const std::byte>> bytes)
    : m_id(id) {
    // Replaces any entry for this id. Only the span is stored, so the bytes must outlive their
    // use.
    Overrides()[id] = bytes;
}

ScopedResourceOverride::~ScopedResourceOverride() { Overrides().erase(m_id); }

} // namespace platform
