#include "synth/effects.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace music {

StereoBuffer PingPongDelay(const StereoBuffer& in, double delaySeconds, double feedback, double dampingHz) {
    const std::size_t frames = in.Frames();
    const std::size_t delay = std::max<std::size_t>(1, SecondsToFrame(delaySeconds));
    StereoBuffer wet(frames);
    std::vector<float> lineL(delay, 0.0f), lineR(delay, 0.0f);
    OnePoleLowPass dampL, dampR;
    dampL.Set(dampingHz);
    dampR.Set(dampingHz);
    const float fb = static_cast<float>(feedback);
    std::size_t pos = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        const float outL = lineL[pos];
        const float outR = lineR[pos];
        wet.left[i] = outL;
        wet.right[i] = outR;
        // The mono sum enters on the left; each side feeds the other, so echoes alternate.
        const float input = 0.5f * (in.left[i] + in.right[i]);
        lineL[pos] = dampL.Process(input + fb * outR);
        lineR[pos] = dampR.Process(fb * outL);
        if (++pos == delay) pos = 0;
    }
    return wet;
}

StereoBuffer Reverb(const StereoBuffer& in, double decaySeconds, double dampingHz, double preDelaySeconds) {
    // Mutually prime lengths (about 25 to 45 ms) keep the echoes from piling up on one period.
    static constexpr std::array<std::size_t, 8> kLengths = {1109, 1223, 1327, 1433, 1559, 1669, 1787, 1951};
    const std::size_t frames = in.Frames();
    StereoBuffer wet(frames);
    std::array<std::vector<float>, 8> lines;
    std::array<std::size_t, 8> positions{};
    std::array<float, 8> gains{};
    std::array<OnePoleLowPass, 8> damping;
    for (std::size_t k = 0; k < 8; ++k) {
        lines[k].assign(kLengths[k], 0.0f);
        // Each trip through a line of length L must lose 60 dB over decaySeconds.
        gains[k] = static_cast<float>(std::pow(10.0, -3.0 * static_cast<double>(kLengths[k]) / (decaySeconds * kSampleRate)));
        damping[k].Set(dampingHz);
    }
    const std::size_t preDelay = std::max<std::size_t>(1, SecondsToFrame(preDelaySeconds));
    std::vector<float> preL(preDelay, 0.0f), preR(preDelay, 0.0f);
    std::size_t prePos = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        const float inL = preL[prePos];
        const float inR = preR[prePos];
        preL[prePos] = in.left[i];
        preR[prePos] = in.right[i];
        if (++prePos == preDelay) prePos = 0;

        std::array<float, 8> x;
        for (std::size_t k = 0; k < 8; ++k) x[k] = lines[k][positions[k]];
        // Stereo taps: even lines to the left, odd lines to the right, with alternating signs.
        wet.left[i] = 0.35f * (x[0] - x[2] + x[4] - x[6]);
        wet.right[i] = 0.35f * (x[1] - x[3] + x[5] - x[7]);
        // Fast Walsh-Hadamard transform: a lossless mixing matrix (scaled to stay unitary).
        for (std::size_t h = 1; h < 8; h <<= 1) {
            for (std::size_t a = 0; a < 8; a += 2 * h) {
                for (std::size_t b = a; b < a + h; ++b) {
                    const float p = x[b], q = x[b + h];
                    x[b] = p + q;
                    x[b + h] = p - q;
                }
            }
        }
        constexpr float kUnitary = 0.35355339f;  // 1 / sqrt(8)
        for (std::size_t k = 0; k < 8; ++k) {
            const float feed = (k % 2 == 0) ? inL : inR;
            lines[k][positions[k]] = damping[k].Process(gains[k] * kUnitary * x[k]) + 0.5f * feed;
            if (++positions[k] == kLengths[k]) positions[k] = 0;
        }
    }
    return wet;
}

void DuckUnderHits(StereoBuffer& buffer, const std::vector<double>& hitTimes, double depth, double recoverySeconds) {
    std::vector<float> gain(buffer.Frames(), 1.0f);
    for (double time : hitTimes) {
        const std::size_t first = SecondsToFrame(time);
        const std::size_t attack = SecondsToFrame(0.004);
        const std::size_t count = SecondsToFrame(7.0 * recoverySeconds);
        for (std::size_t i = 0; i < count && first + i < gain.size(); ++i) {
            const double t = static_cast<double>(i) / kSampleRate;
            // A short ramp into the dip avoids a step in the level; then an eased recovery.
            const double into = i < attack ? static_cast<double>(i) / static_cast<double>(attack) : 1.0;
            const double dip = depth * into * std::exp(-t / recoverySeconds);
            gain[first + i] = std::min(gain[first + i], static_cast<float>(1.0 - dip));
        }
    }
    for (std::size_t i = 0; i < gain.size(); ++i) {
        buffer.left[i] *= gain[i];
        buffer.right[i] *= gain[i];
    }
}

void HighPass(StereoBuffer& buffer, double cutoffHz) {
    StateVariableFilter left, right;
    left.Set(cutoffHz, 0.7071);
    right.Set(cutoffHz, 0.7071);
    for (std::size_t i = 0; i < buffer.Frames(); ++i) {
        buffer.left[i] = left.High(buffer.left[i]);
        buffer.right[i] = right.High(buffer.right[i]);
    }
}

void HighShelf(StereoBuffer& buffer, double cornerHz, double gainDb) {
    // The input plus a scaled high-pass of itself: unity below the corner, the full lift above.
    StateVariableFilter left, right;
    left.Set(cornerHz, 0.7071);
    right.Set(cornerHz, 0.7071);
    const float lift = static_cast<float>(DbToGain(gainDb) - 1.0);
    for (std::size_t i = 0; i < buffer.Frames(); ++i) {
        buffer.left[i] += lift * left.High(buffer.left[i]);
        buffer.right[i] += lift * right.High(buffer.right[i]);
    }
}

}  // namespace music
