// Backend platform/posix: what the C library and the linker give on every POSIX system, shared by
// the SDL and web backends: this clock (std::chrono::steady_clock), the console (console.cpp), number
// conversion in the "C" locale (number_text.cpp) and, everywhere but in the page, the archive
// linked in by the assembler (embedded_resources.S, linked_resources.cpp).
#include "platform/timer.h"

#include <chrono>

namespace platform {

std::uint32_t TimeGetTime() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

} // namespace platform
