#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace audio {

// Converts interleaved 16-bit stereo from one sample rate to another as a stream: frames put in come
// out at the other rate once the converter's filter has seen enough of what follows them. Not
// thread-safe.
class RateConverter {
public:
    // Null when the conversion cannot be set up.
    static std::unique_ptr<RateConverter> Create(std::uint32_t inputRate, std::uint32_t outputRate);

    virtual ~RateConverter() = default;

    virtual void Put(const std::int16_t* frames, std::size_t count) = 0;
    // Takes up to `count` converted frames into `out`; returns how many were taken.
    virtual std::size_t Get(std::int16_t* out, std::size_t count) = 0;
    // Converted frames ready to be taken.
    virtual std::size_t Available() const = 0;
    // Marks the end of the input: what the filter still holds becomes available.
    virtual void Flush() = 0;
    // Drops everything put in and not yet taken, and starts afresh.
    virtual void Clear() = 0;
};

} // namespace audio
