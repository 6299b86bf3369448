#pragma once

#include "platform/message_pump.h"

// What the SDL backends of the window, the message pump and the display query share.
namespace platform::sdl {

// The procedure of the registered window class; null while no class is registered.
WindowProcedure ClassProcedure();

// Starts SDL's video subsystem on a display a person can see. SDL would otherwise fall back to its
// invisible off-screen driver when the display refuses the connection. False, with the reason in
// SDL's error text, when there is none.
bool StartVideo();
// Stops the video subsystem; when no other part of SDL is in use, SDL as a whole shuts down too.
void StopVideo();

} // namespace platform::sdl
