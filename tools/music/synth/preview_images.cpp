/*
 * Draws two pictures of a finished stereo track, both 1600 columns wide with time running left to
 * right. The waveform reduces each column's samples to a peak range and an RMS level. The
 * spectrogram takes one windowed FFT per column, then maps its bins to logarithmic rows and
 * colours. Later pixels overwrite earlier ones, so drawing order decides what stays visible. Both
 * pass through WritePng at the end, and markers share one time-to-column mapping so the pictures
 * line up.
 */
#include "synth/preview_images.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <numbers>

#include "synth/png_image.h"

namespace music {
namespace {

constexpr int kWidth = 1600;

// In-place iterative radix-2 FFT; the size must be a power of two.
void Fft(std::vector<std::complex<double>>& data) {
    const std::size_t n = data.size();
    // Bit-reversal reordering: j counts in step with i but carries from the top bit down. For n =
    // 8, i = 1, 2, 3 give j = 4, 2, 6. Swapping only when i < j exchanges each pair once;
    // otherwise the second visit would undo the first.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(data[i], data[j]);
    }
    // Each pass merges pairs of transforms of len / 2 into one of len, 12 passes for 4096 points.
    // This relies on the reordering above.
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const double angle = -2.0 * std::numbers::pi / static_cast<double>(len);
        const std::complex<double> unit(std::cos(angle), std::sin(angle));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> w(1.0, 0.0);
            for (std::size_t k = 0; k < len / 2; ++k) {
                const std::complex<double> a = data[i + k];
                const std::complex<double> b = data[i + k + len / 2] * w;
                data[i + k] = a + b;
                data[i + k + len / 2] = a - b;
                w *= unit;
            }
        }
    }
}

// Time 0 maps to column 0 and the full length to column 1599. Times outside the track give columns
// that Set ignores.
int MarkerColumn(double seconds, double totalSeconds) {
    return static_cast<int>(std::lround(seconds / totalSeconds * (kWidth - 1)));
}

// Dark blue through magenta and orange to pale yellow, for 0..1.
std::array<std::uint8_t, 3> HeatColour(double v) {
    static constexpr std::array<std::array<double, 3>, 5> kStops = {{
        {0, 0, 8}, {40, 10, 110}, {170, 30, 120}, {250, 140, 30}, {255, 250, 200}}};
    v = std::clamp(v, 0.0, 1.0) * (kStops.size() - 1);
    // Capping the index at 3 keeps i + 1 inside the table: v = 1 scales to 4, giving i = 3 and f =
    // 1, which is exactly the last stop.
    const std::size_t i = std::min<std::size_t>(static_cast<std::size_t>(v), kStops.size() - 2);
    const double f = v - static_cast<double>(i);
    std::array<std::uint8_t, 3> c{};
    for (std::size_t k = 0; k < 3; ++k) {
        c[k] = static_cast<std::uint8_t>(std::lround(kStops[i][k] + f * (kStops[i + 1][k] - kStops[i][k])));
    }
    return c;
}

}  // namespace

void WriteWaveformPng(const StereoBuffer& audio, const std::vector<double>& markers,
                      const std::filesystem::path& path) {
    constexpr int kLaneHeight = 200;
    // The extra row separates the lanes: their centres fall on rows 100 and 301, each reaching 99
    // rows either way at full scale.
    RgbImage image(kWidth, 2 * kLaneHeight + 1);
    for (int x = 0; x < kWidth; ++x) {
        for (int y = 0; y < image.height; ++y) image.Set(x, y, 18, 20, 26);
    }
    // Drawn before the signal, so the waveform covers the markers where they meet.
    for (double m : markers) {
        const int x = MarkerColumn(m, audio.Seconds());
        for (int y = 0; y < image.height; ++y) image.Set(x, y, 70, 70, 40);
    }
    const std::size_t frames = audio.Frames();
    const std::array<const std::vector<float>*, 2> channels = {&audio.left, &audio.right};
    for (int lane = 0; lane < 2; ++lane) {
        const int centre = lane * (kLaneHeight + 1) + kLaneHeight / 2;
        const double half = kLaneHeight / 2 - 1;
        // Full scale and -1 dBFS guides.
        for (int x = 0; x < kWidth; x += 4) {
            const int guide = static_cast<int>(std::lround(half * DbToGain(-1.0)));
            image.Set(x, centre - guide, 120, 40, 40);
            image.Set(x, centre + guide, 120, 40, 40);
            image.Set(x, centre, 60, 60, 70);
        }
        for (int x = 0; x < kWidth; ++x) {
            const std::size_t begin = frames * static_cast<std::size_t>(x) / kWidth;
            // At least one sample per column keeps the RMS divisor above zero. A track shorter
            // than 1600 frames repeats samples across neighbouring columns.
            const std::size_t end = std::max(begin + 1, frames * static_cast<std::size_t>(x + 1) / kWidth);
            // Starting both at zero makes the peak bar always touch the centre line.
            float low = 0.0f, high = 0.0f;
            double energy = 0.0;
            for (std::size_t i = begin; i < end && i < frames; ++i) {
                const float s = (*channels[static_cast<std::size_t>(lane)])[i];
                low = std::min(low, s);
                high = std::max(high, s);
                energy += static_cast<double>(s) * s;
            }
            const double rms = std::sqrt(energy / static_cast<double>(end - begin));
            const int top = centre - static_cast<int>(std::lround(high * half));
            const int bottom = centre - static_cast<int>(std::lround(low * half));
            for (int y = top; y <= bottom; ++y) image.Set(x, y, 90, 160, 230);
            const int r = static_cast<int>(std::lround(rms * half));
            // The RMS bar goes over the peak bar, leaving the peaks visible as a darker fringe.
            for (int y = centre - r; y <= centre + r; ++y) image.Set(x, y, 190, 225, 255);
        }
    }
    WritePng(image, path);
}

void WriteSpectrogramPng(const StereoBuffer& audio, const std::vector<double>& markers,
                         const std::filesystem::path& path) {
    constexpr int kHeight = 500;
    constexpr std::size_t kFftSize = 4096;
    constexpr double kLowHz = 30.0, kHighHz = 20000.0;
    RgbImage image(kWidth, kHeight);
    std::vector<double> window(kFftSize);
    double windowSum = 0.0;
    for (std::size_t i = 0; i < kFftSize; ++i) {
        // Hann window, which tapers the block's ends to limit leakage between bins. Its sum, 2048
        // here, is needed later to undo its effect on level.
        window[i] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / kFftSize);
        windowSum += window[i];
    }
    const std::size_t frames = audio.Frames();
    std::vector<std::complex<double>> spectrum(kFftSize);
    std::vector<double> magnitudeDb(kFftSize / 2);
    const double binHz = kSampleRate / kFftSize;
    for (int x = 0; x < kWidth; ++x) {
        // Middle of the column's time span: with 1,600,000 frames, column 0 is centred on frame
        // 500.
        const std::size_t centre = frames * static_cast<std::size_t>(x) / kWidth + frames / (2 * kWidth);
        for (std::size_t i = 0; i < kFftSize; ++i) {
            const std::size_t at = centre + i;
            // The block starts half an FFT before the centre. Comparing before subtracting avoids
            // unsigned wrap-around near the start, and positions outside the track read as
            // silence. Averaging the channels means opposite-phase content cancels and does not
            // show.
            const double s = (at >= kFftSize / 2 && at - kFftSize / 2 < frames)
                                 ? 0.5 * (audio.left[at - kFftSize / 2] + audio.right[at - kFftSize / 2])
                                 : 0.0;
            spectrum[i] = {s * window[i], 0.0};
        }
        Fft(spectrum);
        // Real input gives a mirrored spectrum, so the lower half is enough.
        for (std::size_t k = 0; k < kFftSize / 2; ++k) {
            // Scaled so a full-scale sine reads 0 dB.
            const double amplitude = 2.0 * std::abs(spectrum[k]) / windowSum;
            // The small offset keeps silence finite, at -240 dB.
            magnitudeDb[k] = 20.0 * std::log10(amplitude + 1e-12);
        }
        for (int row = 0; row < kHeight; ++row) {
            // Row 0 is the top, so the row index is flipped. Each row spans about 1.3 % in
            // frequency and starts where the one below ends.
            const double u0 = static_cast<double>(kHeight - 1 - row) / kHeight;
            const double u1 = static_cast<double>(kHeight - row) / kHeight;
            const double f0 = kLowHz * std::pow(kHighHz / kLowHz, u0);
            const double f1 = kLowHz * std::pow(kHighHz / kLowHz, u1);
            const std::size_t b0 = static_cast<std::size_t>(f0 / binHz);
            const std::size_t b1 = std::max(b0, static_cast<std::size_t>(f1 / binHz));
            double best = -240.0;
            // The loudest bin wins, so a narrow tone survives in high rows that cover many bins.
            // Low rows can be narrower than a bin and then repeat the same one.
            for (std::size_t b = b0; b <= b1 && b < magnitudeDb.size(); ++b) best = std::max(best, magnitudeDb[b]);
            // Maps -110 dB to 0 and -10 dB to 1, so -60 dB takes the middle colour; HeatColour
            // clamps the rest.
            const auto c = HeatColour((best + 110.0) / 100.0);
            image.Set(x, row, c[0], c[1], c[2]);
        }
    }
    // Drawn last, but only on every third row, so the spectrum shows through.
    for (double m : markers) {
        const int x = MarkerColumn(m, audio.Seconds());
        for (int y = 0; y < kHeight; y += 3) image.Set(x, y, 200, 200, 200);
    }
    // Octave guides at 110, 440, 1760 and 7040 Hz on the left edge.
    for (double hz : {110.0, 440.0, 1760.0, 7040.0}) {
        // Inverse of the row-to-frequency mapping above: 110 Hz lies 0.1998 of the way up, which
        // gives row 399.
        const int row = kHeight - 1 - static_cast<int>(std::lround(std::log(hz / kLowHz) / std::log(kHighHz / kLowHz) * kHeight));
        for (int x = 0; x < 12; ++x) image.Set(x, row, 255, 255, 255);
    }
    WritePng(image, path);
}

}  // namespace music
