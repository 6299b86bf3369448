#pragma once

#include <cstdint>

namespace platform {

// Milliseconds on a monotonic clock, wrapping around at 2^32 like a 32-bit tick counter.
std::uint32_t TimeGetTime();

} // namespace platform
