#pragma once

// The demo after its real start-up, run frame by frame on a stepped clock: each frame's time is the
// one the benchmark gives, so the frames show the same moments on every machine and backend.
#include "app/demo_host.h"
#include "audio/steady_clock.h"
#include "platform/message_box.h"
#include "platform/message_pump.h"

#include <cstdint>

class AudioVisualSync;

class SteppedDemo {
public:
    // Headless: the application alone, drawing without a window (as the capture tools run it).
    // Window: the whole start-up of the executable, window and message loop included (needs a display).
    enum class Output { Headless, Window };

    SteppedDemo(int width, int height, Output output = Output::Headless);
    ~SteppedDemo();
    SteppedDemo(const SteppedDemo&) = delete;
    SteppedDemo& operator=(const SteppedDemo&) = delete;

    bool Ok() const { return m_ok; }

    // Quarter-second frames up to `seconds` of demo time (the clock starts with the first frame).
    void RunTo(double seconds);
    // One frame, 1/60 s after the last, as the message loop runs it (one waiting message first, when
    // there is a window). False when the demo would end.
    bool Frame();

    DemoHost& Host() { return m_host; }
    AudioVisualSync& Clock();

private:
    bool Step(std::int64_t nanoseconds);

    Output m_output;
    // What the demo would show in a box goes to the standard error stream: a bench never waits on one.
    platform::MessageSink m_previousSink;
    std::int64_t m_now = 1000000000;
    audio::ScopedClockOverride m_clock{[this] { return m_now; }};
    platform::Message m_message;
    DemoHost m_host;
    bool m_ok = false;
};
