#pragma once

#include "gpu/device.h"

#include <cstdint>
#include <span>
#include <string>

namespace capture {

// Where captured frames go: one picture and its share of the music per frame, in order. A sink may
// encode on other threads; it hands out the picture buffers it can take, so a slow encoder holds the
// capture back instead of filling the memory.
class FrameSink {
public:
    virtual ~FrameSink() = default;

    // Opens the outputs. False with a one-line reason.
    virtual bool Begin(std::string* error) = 0;
    // A buffer for the next picture; waits while every buffer is still being encoded.
    virtual gpu::Image AcquirePicture() = 0;
    // Frame `index` of the written sequence (0 first), with its interleaved stereo samples.
    // False, with the reason, once the sink cannot write any more.
    virtual bool Write(std::int64_t index, gpu::Image picture, std::span<const std::int16_t> audio,
                       std::string* error) = 0;
    // Waits until everything handed over is written and completes the files, also after a capture
    // that stopped early. False with the reason.
    virtual bool Finish(std::string* error) = 0;
    // Processor time spent encoding so far (on our threads or in an encoder process), in seconds.
    virtual double EncodingSeconds() const = 0;
};

} // namespace capture
