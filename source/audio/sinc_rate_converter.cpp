#include "audio/rate_converter.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <numbers>
#include <vector>

namespace audio {
namespace {

constexpr int kChannels = 2;
// Zero crossings of the filter on each side of an output sample: enough for a stop band well below
// what 16-bit samples can show.
constexpr double kZeroCrossings = 16.0;
// The pass band ends a little below the lower of the two Nyquist frequencies, so that what is folded
// back by the conversion lands above the audible band.
constexpr double kCutoffShare = 0.95;
// Kernel table points per input sample; values between them are interpolated linearly.
constexpr int kTableResolution = 512;

// A windowed-sinc converter (Blackman window) that takes every output sample at its exact position
// in the input, n * inputRate / outputRate, kept as a whole number and a fraction so that no error
// builds up over a long stream. Input before the first frame and, once flushed, after the last one
// counts as silence.
class SincRateConverter final : public RateConverter {
public:
    SincRateConverter(std::uint32_t inputRate, std::uint32_t outputRate)
        : m_inputRate(inputRate), m_outputRate(outputRate) {
        const double ratio = static_cast<double>(outputRate) / static_cast<double>(inputRate);
        m_cutoff = std::min(1.0, ratio) * kCutoffShare;
        m_halfWidth = static_cast<int>(std::ceil(kZeroCrossings / m_cutoff));
        m_table.resize(static_cast<std::size_t>(m_halfWidth) * kTableResolution + 2);
        for (std::size_t i = 0; i < m_table.size(); ++i) {
            const double t = static_cast<double>(i) / kTableResolution;
            m_table[i] = t >= m_halfWidth ? 0.0 : Kernel(t);
        }
    }

    void Put(const std::int16_t* frames, std::size_t count) override {
        for (std::size_t i = 0; i < count * kChannels; ++i) {
            m_input.push_back(static_cast<float>(frames[i]));
        }
        m_inputEnd += count;
    }

    std::size_t Get(std::int16_t* out, std::size_t count) override {
        const std::size_t frames = std::min(count, Available());
        for (std::size_t f = 0; f < frames; ++f) {
            ConvertOne(out + f * kChannels);
            ++m_outputIndex;
        }
        DropUnneededInput();
        return frames;
    }

    std::size_t Available() const override {
        // Output frame n needs input up to floor(n * in / out) + halfWidth, or, once flushed, lies
        // before the end of the input.
        std::uint64_t limit = 0;
        if (m_flushed) {
            limit = FirstOutputAtOrAfter(m_inputEnd);
        } else if (m_inputEnd > static_cast<std::uint64_t>(m_halfWidth)) {
            limit = FirstOutputAtOrAfter(m_inputEnd - static_cast<std::uint64_t>(m_halfWidth));
        }
        return limit > m_outputIndex ? static_cast<std::size_t>(limit - m_outputIndex) : 0;
    }

    void Flush() override { m_flushed = true; }

    void Clear() override {
        m_input.clear();
        m_inputStart = 0;
        m_inputEnd = 0;
        m_outputIndex = 0;
        m_flushed = false;
    }

private:
    double Kernel(double t) const {
        const double x = m_cutoff * t;
        const double sinc = x == 0.0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
        const double w = 0.5 + 0.5 * t / m_halfWidth; // 0.5 at the centre, 1 at the edge
        const double window = 0.42 - 0.5 * std::cos(2.0 * std::numbers::pi * w) + 0.08 * std::cos(4.0 * std::numbers::pi * w);
        return m_cutoff * sinc * window;
    }

    double TableAt(double t) const {
        const double at = std::abs(t) * kTableResolution;
        const auto index = static_cast<std::size_t>(at);
        if (index + 1 >= m_table.size()) {
            return 0.0;
        }
        const double share = at - static_cast<double>(index);
        return m_table[index] + (m_table[index + 1] - m_table[index]) * share;
    }

    // The first output frame whose position in the input is at or after input frame `frame`.
    std::uint64_t FirstOutputAtOrAfter(std::uint64_t frame) const {
        return (frame * m_outputRate + m_inputRate - 1) / m_inputRate;
    }

    float InputAt(std::int64_t frame, int channel) const {
        if (frame < static_cast<std::int64_t>(m_inputStart) || frame >= static_cast<std::int64_t>(m_inputEnd)) {
            return 0.0f;
        }
        return m_input[static_cast<std::size_t>(frame - static_cast<std::int64_t>(m_inputStart)) * kChannels +
                       static_cast<std::size_t>(channel)];
    }

    void ConvertOne(std::int16_t* out) const {
        const std::uint64_t scaled = m_outputIndex * m_inputRate;
        const auto whole = static_cast<std::int64_t>(scaled / m_outputRate);
        const double fraction = static_cast<double>(scaled % m_outputRate) / static_cast<double>(m_outputRate);
        double sums[kChannels] = {0.0, 0.0};
        for (int k = -m_halfWidth + 1; k <= m_halfWidth; ++k) {
            const double weight = TableAt(fraction - k);
            for (int c = 0; c < kChannels; ++c) {
                sums[c] += weight * InputAt(whole + k, c);
            }
        }
        for (int c = 0; c < kChannels; ++c) {
            out[c] = static_cast<std::int16_t>(std::clamp(std::lround(sums[c]), -32768L, 32767L));
        }
    }

    void DropUnneededInput() {
        const std::uint64_t position = m_outputIndex * m_inputRate / m_outputRate;
        const std::uint64_t keepFrom =
            position > static_cast<std::uint64_t>(m_halfWidth) ? position - static_cast<std::uint64_t>(m_halfWidth) : 0;
        while (m_inputStart < keepFrom && m_inputStart < m_inputEnd) {
            m_input.erase(m_input.begin(), m_input.begin() + kChannels);
            ++m_inputStart;
        }
    }

    std::uint64_t m_inputRate;
    std::uint64_t m_outputRate;
    double m_cutoff = 1.0;
    int m_halfWidth = 0;
    std::vector<double> m_table;
    std::deque<float> m_input;      // interleaved frames from m_inputStart on
    std::uint64_t m_inputStart = 0; // input frame number of the first frame held
    std::uint64_t m_inputEnd = 0;   // input frames put in since the start
    std::uint64_t m_outputIndex = 0;
    bool m_flushed = false;
};

} // namespace

std::unique_ptr<RateConverter> RateConverter::Create(std::uint32_t inputRate, std::uint32_t outputRate) {
    if (inputRate == 0 || outputRate == 0) {
        return nullptr;
    }
    return std::make_unique<SincRateConverter>(inputRate, outputRate);
}

} // namespace audio
