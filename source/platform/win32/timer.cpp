/*
 * Forwards to the system's millisecond timer, a 32-bit count that wraps around after about 49.7
 * days.
 */
#include "platform/timer.h"

#include <windows.h>
#include <mmsystem.h>

namespace platform {

std::uint32_t TimeGetTime() { return timeGetTime(); }

} // namespace platform
