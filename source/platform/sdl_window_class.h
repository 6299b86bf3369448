#pragma once

#include "platform/message_pump.h"

// What the SDL window and the SDL message pump share: the procedure of the registered window class.
namespace platform::sdl {

// Null while no class is registered.
WindowProcedure ClassProcedure();

} // namespace platform::sdl
