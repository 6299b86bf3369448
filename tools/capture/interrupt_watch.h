#pragma once

namespace capture {

// While it lives, Ctrl-C (and a polite kill) only asks the capture to stop after the frame in hand,
// so that what was written is completed; a second Ctrl-C ends the process at once.
class InterruptWatch {
public:
    InterruptWatch();
    ~InterruptWatch();
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

    static bool Requested();
    // The signal that asked, 0 when none did.
    static int Signal();
};

} // namespace capture
