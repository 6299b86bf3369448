#pragma once

// The audio layer's contract with the platform: the output device (this file) and the rate converter
// (rate_converter.h). Beside it, what every backend shares: the MP3 decoder, the stream layer, the
// music stream, the audio-visual clock and our own sinc converter. The backends: sdl/ (SDL audio,
// Linux), win32/ (waveOut, Windows) and web/ (Web Audio, in the browser).

#include <cstddef>
#include <cstdint>
#include <memory>

namespace audio {

// Fills `frames` frames of interleaved 16-bit stereo for the device. Called on the device's own
// thread.
using FillFunction = void (*)(std::int16_t* out, std::size_t frames);

// Output frames per device period: about 23 ms at 44100 Hz, the delay before a change is heard.
inline constexpr std::size_t kDevicePeriodFrames = 1024;

// A real-time output of 16-bit stereo that asks for its samples from a thread of its own.
class OutputDevice {
public:
    // Opens `device` (-1 the system's default, 1.. the devices in the order the system lists them)
    // at `frequency` Hz, silent until Start. Null when it cannot be opened (for example on a machine
    // without audio).
    static std::unique_ptr<OutputDevice> Open(int device, std::uint32_t frequency, FillFunction fill);

    // Closes the device once its thread has left the last fill. Never call it while holding a lock
    // that the fill function takes.
    virtual ~OutputDevice() = default;

    // Starts asking for samples. Never call it while holding a lock that the fill function takes.
    virtual void Start() = 0;

    // How many of the frames handed out by the fill function so far have been heard by now: taken
    // from the device's played position where the platform gives one, estimated where it does not.
    // Never more than the frames filled, never less than it said before. Callable from any thread.
    virtual std::uint64_t FramesHeard() = 0;

    // The most frames the device holds filled but not yet heard: its buffers, with the steps its
    // played position moves in. A heard count further behind than this is not to be believed (a
    // position that fails, stalls or counts in another unit). Outputs whose buffering is the
    // system's own and not known to us keep the default, more than any of ours holds.
    virtual std::uint64_t FramesHeldAtMost() const { return kFramesHeldByUnknownOutputs; }

    static constexpr std::uint64_t kFramesHeldByUnknownOutputs = 32 * kDevicePeriodFrames;
};

} // namespace audio
