#include "platform/resources.h"

#include "platform/own_resource.h"

#include <map>

// What every backend shares: the tests' stand-ins, asked before the executable's own resources.
namespace platform {
namespace {

std::map<int, std::optional<std::span<const std::byte>>>& Overrides() {
    static std::map<int, std::optional<std::span<const std::byte>>> overrides;
    return overrides;
}

} // namespace

std::optional<std::span<const std::byte>> FindResource(int id) {
    const auto found = Overrides().find(id);
    if (found != Overrides().end()) {
        return found->second;
    }
    return OwnResource(id);
}

ScopedResourceOverride::ScopedResourceOverride(int id, std::optional<std::span<const std::byte>> bytes)
    : m_id(id) {
    Overrides()[id] = bytes;
}

ScopedResourceOverride::~ScopedResourceOverride() { Overrides().erase(m_id); }

} // namespace platform
