#include "synth/mastering.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <deque>
#include <limits>
#include <numbers>
#include <utility>

namespace music {
namespace {

struct Biquad {
    double b0, b1, b2, a1, a2;
    double z1 = 0.0, z2 = 0.0;
    double Process(double x) {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// The two K-weighting stages (a high shelf of about +4 dB above 1.5 kHz for the head, then a
// high-pass near 38 Hz), derived for our sample rate from their analogue prototypes.
std::pair<Biquad, Biquad> KWeighting() {
    const double fs = kSampleRate;
    double k = std::tan(std::numbers::pi * 1681.974450955533 / fs);
    const double q1 = 0.7071752369554196;
    const double vh = std::pow(10.0, 3.999843853973347 / 20.0);
    const double vb = std::pow(vh, 0.4996667741545416);
    double a0 = 1.0 + k / q1 + k * k;
    Biquad shelf{(vh + vb * k / q1 + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q1 + k * k) / a0,
                 2.0 * (k * k - 1.0) / a0, (1.0 - k / q1 + k * k) / a0};
    k = std::tan(std::numbers::pi * 38.13547087602444 / fs);
    const double q2 = 0.5003270373238773;
    a0 = 1.0 + k / q2 + k * k;
    Biquad highPass{1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q2 + k * k) / a0};
    return {shelf, highPass};
}

// Windowed-sinc interpolator for 4x oversampling: phase p of output m uses taps p, p+4, ...
constexpr int kOversample = 4;
constexpr int kTapsPerPhase = 16;
using InterpolatorTaps = std::array<std::array<double, kTapsPerPhase>, kOversample>;

InterpolatorTaps MakeInterpolator() {
    constexpr int total = kOversample * kTapsPerPhase;
    const double centre = (total - 1) / 2.0;
    InterpolatorTaps taps{};
    for (int n = 0; n < total; ++n) {
        const double x = (n - centre) / kOversample;
        const double sinc = x == 0.0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
        // Blackman window.
        const double w = 0.42 - 0.5 * std::cos(2.0 * std::numbers::pi * n / (total - 1)) +
                         0.08 * std::cos(4.0 * std::numbers::pi * n / (total - 1));
        taps[static_cast<std::size_t>(n % kOversample)][static_cast<std::size_t>(n / kOversample)] = sinc * w;
    }
    return taps;
}

// Peak of each input sample's neighbourhood: the largest magnitude among the samples
// reconstructed in the interval the sample starts, and the sample itself.
std::vector<float> OversampledPeaks(const std::vector<float>& x) {
    static const InterpolatorTaps taps = MakeInterpolator();
    const std::size_t n = x.size();
    // The filter delays its output by (taps - 1) / 2 = 7.875 input samples; with a delay of 8,
    // output m's four phases fall at i + 0.125 ... i + 0.875 for i = m - 8, between samples i
    // and i + 1, so both of them answer for those values.
    constexpr std::size_t kDelay = kTapsPerPhase / 2;
    std::vector<float> padded(kTapsPerPhase + n + kDelay, 0.0f);
    std::copy(x.begin(), x.end(), padded.begin() + kTapsPerPhase);
    std::vector<float> peaks(n);
    for (std::size_t i = 0; i < n; ++i) peaks[i] = std::fabs(x[i]);
    for (std::size_t m = kDelay; m < n + kDelay; ++m) {
        const float* newest = padded.data() + kTapsPerPhase + m;  // x[m]
        float best = 0.0f;
        for (std::size_t p = 0; p < kOversample; ++p) {
            double acc = 0.0;
            for (std::size_t k = 0; k < kTapsPerPhase; ++k) acc += newest[-static_cast<std::ptrdiff_t>(k)] * taps[p][k];
            best = std::max(best, static_cast<float>(std::fabs(acc)));
        }
        const std::size_t i = m - kDelay;
        peaks[i] = std::max(peaks[i], best);
        if (i + 1 < n) peaks[i + 1] = std::max(peaks[i + 1], best);
    }
    return peaks;
}

// Sliding minimum over [i, i + window) using a monotonic queue.
std::vector<float> ForwardMinimum(const std::vector<float>& values, std::size_t window) {
    const std::size_t n = values.size();
    std::vector<float> out(n);
    std::deque<std::size_t> queue;
    std::size_t next = 0;
    for (std::size_t i = 0; i < n; ++i) {
        while (next < n && next < i + window) {
            while (!queue.empty() && values[queue.back()] >= values[next]) queue.pop_back();
            queue.push_back(next++);
        }
        while (queue.front() < i) queue.pop_front();
        out[i] = values[queue.front()];
    }
    return out;
}

}  // namespace

double IntegratedLoudness(const StereoBuffer& audio) {
    const std::size_t n = audio.Frames();
    const std::size_t step = SecondsToFrame(0.1);
    const std::size_t block = 4 * step;
    if (n < block) return -std::numeric_limits<double>::infinity();
    // Squared K-weighted signal per 100 ms step, summed over both channels (weight 1 each).
    std::vector<double> stepEnergy(n / step, 0.0);
    for (const std::vector<float>* channel : {&audio.left, &audio.right}) {
        auto [shelf, highPass] = KWeighting();
        for (std::size_t i = 0; i < stepEnergy.size() * step; ++i) {
            const double y = highPass.Process(shelf.Process((*channel)[i]));
            stepEnergy[i / step] += y * y;
        }
    }
    std::vector<double> blocks;
    for (std::size_t s = 0; s + 4 <= stepEnergy.size(); ++s) {
        blocks.push_back((stepEnergy[s] + stepEnergy[s + 1] + stepEnergy[s + 2] + stepEnergy[s + 3]) /
                         static_cast<double>(block));
    }
    auto toLufs = [](double meanSquare) { return -0.691 + 10.0 * std::log10(meanSquare); };
    auto gatedMean = [&](double gate) {
        double sum = 0.0;
        std::size_t count = 0;
        for (double z : blocks) {
            if (z > 0.0 && toLufs(z) > gate) {
                sum += z;
                ++count;
            }
        }
        return count ? sum / static_cast<double>(count) : 0.0;
    };
    const double absolute = gatedMean(-70.0);
    if (absolute <= 0.0) return -std::numeric_limits<double>::infinity();
    const double relative = gatedMean(toLufs(absolute) - 10.0);
    return toLufs(relative);
}

double TruePeak(const StereoBuffer& audio) {
    float peak = 0.0f;
    for (const std::vector<float>* channel : {&audio.left, &audio.right}) {
        for (float p : OversampledPeaks(*channel)) peak = std::max(peak, p);
    }
    return peak;
}

void LimitTruePeak(StereoBuffer& audio, double ceiling, double lookaheadSeconds, double releaseSeconds) {
    const std::size_t n = audio.Frames();
    const std::vector<float> peaksL = OversampledPeaks(audio.left);
    const std::vector<float> peaksR = OversampledPeaks(audio.right);
    // Gain each sample needs on its own (linked across channels so the image does not shift).
    std::vector<float> needed(n);
    for (std::size_t i = 0; i < n; ++i) {
        const float peak = std::max(peaksL[i], peaksR[i]);
        needed[i] = peak > ceiling ? static_cast<float>(ceiling / peak) : 1.0f;
    }
    const std::size_t window = std::max<std::size_t>(1, SecondsToFrame(lookaheadSeconds));
    std::vector<float> held = ForwardMinimum(needed, window);
    // Exponential recovery after each reduction; taking the minimum keeps every sample's need.
    const double recover = std::exp(-1.0 / (releaseSeconds * kSampleRate));
    double gain = 1.0;
    for (std::size_t i = 0; i < n; ++i) {
        gain = std::min<double>(held[i], 1.0 - (1.0 - gain) * recover);
        held[i] = static_cast<float>(gain);
    }
    // A moving average over the look-ahead window: each average only includes values that
    // already cover this sample's peak, so the smoothing never lets a peak through.
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        sum += held[i];
        if (i >= window) sum -= held[i - window];
        const double g = sum / static_cast<double>(std::min(i + 1, window));
        audio.left[i] *= static_cast<float>(g);
        audio.right[i] *= static_cast<float>(g);
    }
}

MasterFigures Master(StereoBuffer& mix, double targetLufs, double ceilingDb) {
    // Slightly under the ceiling, because the limiter's gain changes between samples.
    const double ceiling = DbToGain(ceilingDb - 0.1);
    double gainDb = targetLufs - IntegratedLoudness(mix);
    StereoBuffer result;
    double loudness = 0.0;
    for (int pass = 0; pass < 3; ++pass) {
        result = mix;
        result.Scale(static_cast<float>(DbToGain(gainDb)));
        LimitTruePeak(result, ceiling, 0.003, 0.09);
        loudness = IntegratedLoudness(result);
        if (std::fabs(loudness - targetLufs) < 0.05) break;
        gainDb += targetLufs - loudness;
    }
    mix = std::move(result);
    return {gainDb, loudness, GainToDb(TruePeak(mix))};
}

}  // namespace music
