#pragma once

// The platform's message queue as the frame tests see it: what a frame posted (a quit, for one) is
// read back, and nothing one test left behind reaches the next.
#include "platform/message_pump.h"

namespace test_support {

// Takes every message waiting in the queue.
inline void DrainMessages() {
    platform::Message message;
    while (platform::PeekAndDispatchMessage(message)) {
    }
}

// Whether the next waiting message is a quit (taking it from the queue).
inline bool QuitPosted() {
    platform::Message message;
    return platform::PeekAndDispatchMessage(message) && message.kind == platform::MessageKind::Quit;
}

} // namespace test_support
