/*
 * Holds a stereo signal in memory and lets sounds accumulate in it. Add sums one panned sample,
 * Mix sums a whole buffer from frame 0, and Scale changes the level afterwards. Nothing clips, so
 * sums may pass full scale.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>
#include <cstddef>
#include <vector>

#include "synth/dsp.h"

namespace music {

// Constant-power pan gains for a position in [-1 (left), 1 (right)].
struct Pan {
    float left = 0.70710678f;
    float right = 0.70710678f;
    static Pan At(double position) {
        // Maps the position to an angle from 0 to 90 degrees, so the squared gains sum to 1.
        // Position 0.5 gives 67.5 degrees: left 0.383, right 0.924.
        const double angle = (std::clamp(position, -1.0, 1.0) + 1.0) * 0.25 * std::numbers::pi;
        return {static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle))};
    }
};

// Two channels of 32-bit float samples at kSampleRate, full scale = 1.0.
struct StereoBuffer {
    // Both channels must keep the same length, because Frames reads only this one.
    std::vector<float> left;
    std::vector<float> right;

    StereoBuffer() = default;
    explicit StereoBuffer(std::size_t frames) : left(frames, 0.0f), right(frames, 0.0f) {}

    std::size_t Frames() const { return left.size(); }
    double Seconds() const { return static_cast<double>(Frames()) / kSampleRate; }

    void Add(std::size_t frame, float value, const Pan& pan);

    void Mix(const StereoBuffer& other, float gain) {
        // Frames beyond the shorter buffer are ignored; the destination never grows.
        const std::size_t n = std::min(Frames(), other.Frames());
        for (std::size_t i = 0; i < n; ++i) {
            left[i] += gain * other.left[i];
            right[i] += gain * other.right[i];
        }
    }

    void Scale(float gain) {
        for (float& s : left) s *= gain;
        for (float& s : right) s *= gain;
    }
};

inline void StereoBuffer::Add(std::size_t frame, float value, const Pan& pan) {
    // Lets a sound's tail run past the end.
    if (frame >= Frames()) return;
    left[frame] += value * pan.left;
    right[frame] += value * pan.right;
}

inline std::size_t SecondsToFrame(double seconds) {
    return seconds <= 0.0 ? 0 : static_cast<std::size_t>(std::llround(seconds * kSampleRate));
}

}  // namespace music
