#pragma once

// Small building blocks shared by every instrument: pitch, noise, band-limited oscillators,
// filters and envelopes. Everything is deterministic: no clocks, no global random state.

#include <cmath>
#include <cstdint>
#include <numbers>

namespace music {

inline constexpr double kSampleRate = 44100.0;
inline constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Equal temperament, A4 (MIDI note 69) = 440 Hz.
inline double MidiToHz(double note) { return 440.0 * std::exp2((note - 69.0) / 12.0); }

inline double DbToGain(double db) { return std::pow(10.0, db / 20.0); }
inline double GainToDb(double gain) { return 20.0 * std::log10(gain); }

// xorshift64*: a fixed seed gives the same noise on every build and machine.
class Noise {
public:
    explicit Noise(std::uint64_t seed) : m_state(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    // Uniform in [-1, 1).
    float Next() {
        m_state ^= m_state >> 12;
        m_state ^= m_state << 25;
        m_state ^= m_state >> 27;
        const std::uint64_t bits = (m_state * 0x2545F4914F6CDD1Dull) >> 40;  // 24 bits
        return static_cast<float>(static_cast<double>(bits) / 8388608.0 - 1.0);
    }

private:
    std::uint64_t m_state;
};

// Polynomial band-limited step: removes most of the aliasing a naive sawtooth produces by
// smoothing each discontinuity over the two samples around it.
inline double PolyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// Band-limited sawtooth in [-1, 1].
class SawOscillator {
public:
    SawOscillator(double hz, double phase) : m_phase(phase - std::floor(phase)) { SetFrequency(hz); }
    void SetFrequency(double hz) { m_step = hz / kSampleRate; }
    float Next() {
        const double value = 2.0 * m_phase - 1.0 - PolyBlep(m_phase, m_step);
        m_phase += m_step;
        if (m_phase >= 1.0) m_phase -= 1.0;
        return static_cast<float>(value);
    }

private:
    double m_phase;
    double m_step = 0.0;
};

// Sine by a rotating phasor (cheap and exact enough over a few seconds); renormalised now and
// then so rounding never lets the amplitude drift.
class SineOscillator {
public:
    SineOscillator(double hz, double phase) { Reset(hz, phase); }
    void Reset(double hz, double phase) {
        m_re = std::cos(kTwoPi * phase);
        m_im = std::sin(kTwoPi * phase);
        SetFrequency(hz);
    }
    void SetFrequency(double hz) {
        m_cos = std::cos(kTwoPi * hz / kSampleRate);
        m_sin = std::sin(kTwoPi * hz / kSampleRate);
    }
    float Next() {
        const float out = static_cast<float>(m_im);
        const double re = m_re * m_cos - m_im * m_sin;
        const double im = m_re * m_sin + m_im * m_cos;
        m_re = re;
        m_im = im;
        if (++m_count == 4096) {
            const double norm = 1.0 / std::sqrt(m_re * m_re + m_im * m_im);
            m_re *= norm;
            m_im *= norm;
            m_count = 0;
        }
        return out;
    }

private:
    double m_re = 1.0, m_im = 0.0, m_cos = 1.0, m_sin = 0.0;
    int m_count = 0;
};

// Topology-preserving state-variable filter: stays stable and click-free while its cutoff is
// swept, which plain biquads do not.
class StateVariableFilter {
public:
    void Set(double cutoffHz, double q) {
        const double limited = std::fmin(cutoffHz, 0.45 * kSampleRate);
        m_g = std::tan(std::numbers::pi * limited / kSampleRate);
        m_k = 1.0 / q;
        m_a1 = 1.0 / (1.0 + m_g * (m_g + m_k));
    }
    struct Outputs {
        double low, band, high;
    };
    Outputs Process(double in) {
        const double v3 = in - m_ic2;
        const double v1 = m_a1 * (m_ic1 + m_g * v3);
        const double v2 = m_ic2 + m_g * v1;
        m_ic1 = 2.0 * v1 - m_ic1;
        m_ic2 = 2.0 * v2 - m_ic2;
        return {v2, v1, in - m_k * v1 - v2};
    }
    float Low(float in) { return static_cast<float>(Process(in).low); }
    float Band(float in) { return static_cast<float>(Process(in).band); }
    float High(float in) { return static_cast<float>(Process(in).high); }

private:
    double m_g = 0.0, m_k = 1.0, m_a1 = 1.0;
    double m_ic1 = 0.0, m_ic2 = 0.0;
};

// One-pole low-pass, used for damping and smoothing.
class OnePoleLowPass {
public:
    void Set(double cutoffHz) { m_a = 1.0 - std::exp(-kTwoPi * cutoffHz / kSampleRate); }
    float Process(float in) {
        m_z += m_a * (in - m_z);
        return static_cast<float>(m_z);
    }

private:
    double m_a = 1.0;
    double m_z = 0.0;
};

// Attack-decay-sustain-release envelope evaluated at a time since the note's start; the note is
// released at `length` seconds. Attack and release never go below a few milliseconds so no note
// starts or stops with a click.
struct Adsr {
    double attack = 0.005;
    double decay = 0.1;
    double sustain = 1.0;
    double release = 0.05;

    double Level(double t, double length) const {
        const double a = std::fmax(attack, 0.003);
        auto held = [&](double u) {
            if (u < a) return u / a;
            const double d = std::fmax(decay, 0.003);
            return sustain + (1.0 - sustain) * std::exp(-(u - a) / d);
        };
        if (t < 0.0) return 0.0;
        if (t < length) return held(t);
        const double r = std::fmax(release, 0.005);
        const double u = t - length;
        if (u >= 5.0 * r) return 0.0;
        // Exponential release that reaches exactly zero at 5 time constants.
        const double shape = (std::exp(-u / r) - std::exp(-5.0)) / (1.0 - std::exp(-5.0));
        return held(length) * shape;
    }
    // Seconds after the start at which the envelope has ended.
    double End(double length) const { return length + 5.0 * std::fmax(release, 0.005); }
};

}  // namespace music
