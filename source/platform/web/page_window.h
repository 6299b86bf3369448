#pragma once

#include "platform/message_pump.h"
#include "platform/window.h"

#include <string>

// What the web backend's window, message pump, page events and full screen share.
namespace platform::web {

// The procedure of the registered window class; null while no class is registered.
WindowProcedure ClassProcedure();

// Keeps `reason` as the window system's words for its last failure (WindowSystemError) and writes
// it to the debug output.
void ReportWindowFailure(const std::string& reason);

// Adds a message to the queue that PeekAndDispatchMessage takes from.
void QueueMessage(const Message& message);
// Drops whatever is queued: messages of a window that no longer exists.
void ClearQueuedMessages();

// Starts and stops listening to the page's keys and to the page going away.
void ListenToPage();
void StopListeningToPage();
// And to the pointer on the canvas (page_pointer.cpp).
void ListenToPointer();
void StopListeningToPointer();

// Returns at once while the viewer can see and hear the demo; while the page is hidden, frozen or
// its sound is held back, waits until it is back or a message is queued. Lets the browser paint when it has not for a while
// (frames that do not wait for the screen's refresh).
void WaitWhileAway();

// The screen in device pixels; 0 x 0 without a screen to ask.
ScreenSize ScreenInDevicePixels();

} // namespace platform::web
