#pragma once

#include "platform/message_pump.h"

namespace platform::win32 {

// The procedure of the registered window class, for messages that come from no window (file
// changes); null while no class is registered.
WindowProcedure ClassProcedure();

} // namespace platform::win32
