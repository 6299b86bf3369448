#pragma once

// Two places where tests take the stream layer's place of a platform: the output device it opens,
// and the moment a device fill starts its slow part (decoding), which must not hold up the main
// thread's calls.
#include "audio/output_device.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace audio {

using OutputDeviceOpener =
    std::function<std::unique_ptr<OutputDevice>(int device, std::uint32_t frequency, FillFunction fill)>;

// While it lives, Init opens its real-time devices with `open` instead of the platform's device.
class ScopedOutputDeviceOpener {
public:
    explicit ScopedOutputDeviceOpener(OutputDeviceOpener open);
    ~ScopedOutputDeviceOpener();
    ScopedOutputDeviceOpener(const ScopedOutputDeviceOpener&) = delete;
    ScopedOutputDeviceOpener& operator=(const ScopedOutputDeviceOpener&) = delete;

private:
    OutputDeviceOpener m_previous;
};

// While it lives, every fill calls `hook` on the filling thread just before it decodes.
class ScopedDecodeHook {
public:
    explicit ScopedDecodeHook(std::function<void()> hook);
    ~ScopedDecodeHook();
    ScopedDecodeHook(const ScopedDecodeHook&) = delete;
    ScopedDecodeHook& operator=(const ScopedDecodeHook&) = delete;

private:
    std::function<void()> m_previous;
};

} // namespace audio
