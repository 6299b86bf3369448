/*
 * Turns lists of notes or hits into sound by synthesising each one sample by sample and mixing it
 * into a buffer the caller supplies, so parts can be layered in the same buffer. Oscillators,
 * filters and phases are built afresh for each note, which lets notes overlap without disturbing
 * one another. Noise generators and the pad's phase source instead run on through a whole call, so
 * hits differ from one another but a given seed and list give the same result. Most instruments
 * walk their samples through one shared helper that supplies the time since the note began. The
 * pad, crash and riser run their own loops because their two sides carry different signals.
 */
#include "synth/instruments.h"

#include <array>
#include <cmath>

namespace music {
namespace {

// Envelopes and filter sweeps move slowly; they are evaluated once per block of this many
// samples and interpolated in between, which keeps long pad notes cheap.
constexpr std::size_t kControlBlock = 16;

// Soft clip for gentle saturation (unity slope at zero, never exceeds +-1).
inline float Saturate(float x) { return std::tanh(x); }

// Walks the samples of one note, giving each the time since the note started.
template <typename PerSample>
void ForEachSample(std::size_t frames, double start, double duration, PerSample&& perSample) {
    const std::size_t first = SecondsToFrame(start);
    const std::size_t count = SecondsToFrame(duration);
    // The second test cuts a note off at the end of the buffer, and a note starting past the end
    // produces nothing. Time is counted from i, so a note has the same shape wherever it starts.
    for (std::size_t i = 0; i < count && first + i < frames; ++i) {
        perSample(first + i, static_cast<double>(i) / kSampleRate);
    }
}

// Falls to 37% at tau and to about 0.1% at 7 tau, which is why some lengths below are given as
// seven time constants. tau must not be zero.
double DecayFor(double t, double tau) { return std::exp(-t / tau); }

}  // namespace

// Each note is six detuned saws split over two sides. The envelope is computed at block edges and
// interpolated, while the cutoff holds still within a block of 16 samples, about 0.36 ms.
void RenderPad(StereoBuffer& out, const std::vector<Note>& notes, const Adsr& envelope,
               const CutoffCurve& cutoff, std::uint64_t seed) {
    // Symmetric around zero, so the chorus widens without pulling the note sharp or flat. Dividing
    // by 100 below turns cents into semitones: -13 becomes -0.13.
    static constexpr std::array<double, 6> kDetuneCents = {-13.0, -7.5, -2.5, 2.5, 7.5, 13.0};
    Noise phases(seed);
    for (const Note& note : notes) {
        std::vector<SawOscillator> voices;
        for (double cents : kDetuneCents) {
            // Maps noise from [-1, 1) to a phase in [0, 1). Scattered phases keep the six saws
            // from starting aligned, which would give the same hard edge on each note.
            const double phase = 0.5 * (phases.Next() + 1.0f);
            voices.emplace_back(MidiToHz(note.pitch + cents / 100.0), phase);
        }
        // Voices alternate sides, each side through its own two-stage (24 dB/octave) low-pass.
        std::array<StateVariableFilter, 4> filters;
        // Includes the release tail of five time constants, so the loop runs on past note.length
        // until the envelope has reached zero.
        const double total = envelope.End(note.length);
        const std::size_t first = SecondsToFrame(note.start);
        const std::size_t count = SecondsToFrame(total);
        const float level = static_cast<float>(note.velocity * 0.09);
        double envNow = envelope.Level(0.0, note.length);
        for (std::size_t block = 0; block < count; block += kControlBlock) {
            const double t0 = static_cast<double>(block) / kSampleRate;
            const double t1 = static_cast<double>(block + kControlBlock) / kSampleRate;
            const double envNext = envelope.Level(t1, note.length);
            // The curve is read at track time, not note time, so notes sounding together follow
            // the same sweep however far apart they started.
            const double hz = cutoff(note.start + t0);
            // Only the coefficients change here. The filters keep their state from block to block,
            // which keeps the sweep continuous.
            for (auto& f : filters) f.Set(hz, 0.6);
            for (std::size_t j = 0; j < kControlBlock && block + j < count; ++j) {
                const std::size_t frame = first + block + j;
                if (frame >= out.Frames()) return;
                float sideL = 0.0f, sideR = 0.0f;
                for (std::size_t v = 0; v < voices.size(); ++v) {
                    const float s = voices[v].Next();
                    // Inner voices are shared by both sides so the centre stays solid.
                    if (v % 2 == 0) sideL += s; else sideR += s;
                    // Voice 2 ends up at 1.5 on the left and 0.5 on the right, voice 3 the
                    // reverse. Each side's weights then sum to 4, so with level at 0.09 the
                    // unfiltered peak is about 0.36 times velocity.
                    if (v == 2 || v == 3) { sideL += 0.5f * s; sideR += 0.5f * s; }
                }
                const double env = envNow + (envNext - envNow) * (static_cast<double>(j) / kControlBlock);
                const float l = filters[1].Low(filters[0].Low(sideL));
                const float r = filters[3].Low(filters[2].Low(sideR));
                out.left[frame] += level * static_cast<float>(env) * l;
                out.right[frame] += level * static_cast<float>(env) * r;
            }
            // The end of this block becomes the start of the next, so the interpolated envelope
            // has no step at block edges.
            envNow = envNext;
        }
    }
}

// Frequency modulation at a 1:3 ratio gives the strike its overtones, and a faint, slightly sharp
// octave is laid on top. Phases are kept in turns, not radians.
void RenderBell(StereoBuffer& out, const std::vector<Note>& notes, double pan, double decaySeconds) {
    const Pan gains = Pan::At(pan);
    for (const Note& note : notes) {
        const double hz = MidiToHz(note.pitch);
        const Adsr envelope{0.004, decaySeconds, 0.0, 0.25};
        // With sustain at zero the note fades by its decay even while held. The release adds 1.25
        // seconds after note.length.
        const double duration = envelope.End(note.length);
        double carrier = 0.0, modulator = 0.0, shimmer = 0.0;
        const double carrierStep = hz / kSampleRate;
        const double modulatorStep = 3.0 * hz / kSampleRate;
        // For a 440 Hz note this is 880.53 Hz, about half a beat per second against the true
        // octave.
        const double shimmerStep = 2.0 * hz * 1.0006 / kSampleRate;  // a slow beat against the octave
        ForEachSample(out.Frames(), note.start, duration, [&](std::size_t frame, double t) {
            // The modulation index drops from 1.65 at the strike towards 0.25, so the tone starts
            // bright and mellows faster than it fades.
            const double index = 0.25 + 1.4 * DecayFor(t, 0.22);
            const double fm = std::sin(kTwoPi * carrier + index * std::sin(kTwoPi * modulator));
            const double octave = 0.18 * std::sin(kTwoPi * shimmer) * DecayFor(t, 0.6 * decaySeconds);
            const double env = envelope.Level(t, note.length);
            out.Add(frame, static_cast<float>(note.velocity * 0.22 * env * (fm + octave)), gains);
            carrier += carrierStep;
            modulator += modulatorStep;
            shimmer += shimmerStep;
            // Dropping whole turns leaves the sines unchanged and keeps the phases small, so long
            // notes lose no precision.
            carrier -= std::floor(carrier);
            modulator -= std::floor(modulator);
            shimmer -= std::floor(shimmer);
        });
    }
}

// Two saws 8 cents apart pass through a low-pass that closes quickly. Brightness is read once per
// note, at its start.
void RenderPluck(StereoBuffer& out, const std::vector<Note>& notes, double pan,
                 const CutoffCurve& brightness) {
    const Pan gains = Pan::At(pan);
    const Adsr envelope{0.003, 0.28, 0.0, 0.04};
    for (const Note& note : notes) {
        const double hz = MidiToHz(note.pitch);
        SawOscillator a(hz, 0.0), b(MidiToHz(note.pitch + 0.08), 0.37);
        StateVariableFilter filter;
        const double base = brightness(note.start);
        ForEachSample(out.Frames(), note.start, envelope.End(note.length), [&](std::size_t frame, double t) {
            // Updates fall on multiples of the block size in the output, and the mask needs that
            // size to be a power of two. The test for t == 0 covers notes starting in between;
            // without it the unset filter would output silence for up to 15 samples.
            if ((frame & (kControlBlock - 1)) == 0 || t == 0.0) {
                // Opens at four times base and settles back to it: a base of 800 Hz starts at 3200
                // and is near 1680 after 70 ms.
                filter.Set(base * (1.0 + 3.0 * DecayFor(t, 0.07)), 0.9);
            }
            const float raw = 0.5f * (a.Next() + b.Next());
            const float env = static_cast<float>(envelope.Level(t, note.length) * note.velocity * 0.65);
            out.Add(frame, env * filter.Low(raw), gains);
        });
    }
}

void RenderLead(StereoBuffer& out, const std::vector<Note>& notes) {
    const Adsr envelope{0.025, 0.35, 0.72, 0.18};
    const Pan centre = Pan::At(0.0);
    for (const Note& note : notes) {
        const double hz = MidiToHz(note.pitch);
        SawOscillator a(hz, 0.0), b(hz, 0.5);
        SineOscillator sub(hz, 0.0);
        StateVariableFilter filter;
        filter.Set(3400.0, 0.75);
        ForEachSample(out.Frames(), note.start, envelope.End(note.length), [&](std::size_t frame, double t) {
            if ((frame & (kControlBlock - 1)) == 0 || t == 0.0) {
                // Vibrato fades in after the note has settled, as a player would.
                const double depth = 0.13 * std::fmin(1.0, std::fmax(0.0, (t - 0.3) / 0.4));
                const double bend = depth * std::sin(kTwoPi * 5.2 * t);
                // Retuning changes only the step and leaves the phase alone, so the bend makes no
                // clicks. The two saws stay 12 cents apart throughout.
                a.SetFrequency(MidiToHz(note.pitch + bend - 0.06));
                b.SetFrequency(MidiToHz(note.pitch + bend + 0.06));
                sub.SetFrequency(MidiToHz(note.pitch + bend));
                filter.Set(3400.0 + 2600.0 * DecayFor(t, 0.12), 0.75);
            }
            const float raw = 0.5f * (a.Next() + b.Next()) + 0.35f * sub.Next();
            const float env = static_cast<float>(envelope.Level(t, note.length) * note.velocity * 0.34);
            out.Add(frame, env * filter.Low(raw), centre);
        });
    }
}

void RenderBass(StereoBuffer& out, const std::vector<Note>& notes) {
    const Adsr envelope{0.004, 0.18, 0.75, 0.03};
    const Pan centre = Pan::At(0.0);
    for (const Note& note : notes) {
        const double hz = MidiToHz(note.pitch);
        SineOscillator fundamental(hz, 0.0);
        SawOscillator edge(hz, 0.0);
        StateVariableFilter filter;
        ForEachSample(out.Frames(), note.start, envelope.End(note.length), [&](std::size_t frame, double t) {
            if ((frame & (kControlBlock - 1)) == 0 || t == 0.0) {
                filter.Set(260.0 + 900.0 * DecayFor(t, 0.06), 0.7);
            }
            // The sine bypasses the filter, so the low end stays steady while the saw's edge
            // closes down after the attack.
            const float raw = fundamental.Next() + 0.55f * filter.Low(edge.Next());
            const float env = static_cast<float>(envelope.Level(t, note.length) * note.velocity);
            // The envelope and velocity act before the clipper, so louder notes also get a richer
            // tone and the release cleans up as it fades. The output cannot exceed 0.5.
            out.Add(frame, 0.5f * Saturate(1.3f * env * raw), centre);
        });
    }
}

// A sine falling rapidly in pitch makes the body and a burst of filtered noise the click. Only
// start and velocity are read from each hit.
void RenderKick(StereoBuffer& out, const std::vector<Note>& hits) {
    const Pan centre = Pan::At(0.0);
    Noise noise(0x6B1C4u);
    for (const Note& hit : hits) {
        double phase = 0.0;
        OnePoleLowPass clickTone;
        clickTone.Set(3500.0);
        ForEachSample(out.Frames(), hit.start, 0.55, [&](std::size_t frame, double t) {
            const double hz = 47.0 + 115.0 * DecayFor(t, 0.032) + 30.0 * DecayFor(t, 0.004);
            // The pitch slides from 192 Hz towards 47 Hz, so phase must be accumulated;
            // multiplying the current frequency by t would give the wrong pitch during the slide.
            phase += hz / kSampleRate;
            const double attack = std::fmin(1.0, t / 0.0008);
            // At 0.5 s the body is still near 12% of its level, so the last 50 ms are ramped to
            // zero to avoid a click at the cut.
            const double fadeOut = std::fmin(1.0, (0.55 - t) / 0.05);
            const double body = std::sin(kTwoPi * phase) * DecayFor(t, 0.24) * attack * fadeOut;
            // The click skips the attack ramp on purpose of its shape: it is strongest at the very
            // first samples and gone within about 20 ms.
            const double click = clickTone.Process(noise.Next()) * DecayFor(t, 0.003) * 0.8;
            out.Add(frame, static_cast<float>(hit.velocity * 0.8 * Saturate(static_cast<float>(1.2 * body + click))),
                    centre);
        });
    }
}

void RenderSnare(StereoBuffer& out, const std::vector<Note>& hits, std::uint64_t seed) {
    Noise noise(seed);
    const Pan centre = Pan::At(0.05);
    for (const Note& hit : hits) {
        double phase = 0.0;
        StateVariableFilter tone, air;
        tone.Set(1900.0, 0.6);
        air.Set(5500.0, 0.7);
        ForEachSample(out.Frames(), hit.start, 0.45, [&](std::size_t frame, double t) {
            phase += (185.0 + 60.0 * DecayFor(t, 0.015)) / kSampleRate;
            const double attack = std::fmin(1.0, t / 0.0007);
            const double fadeOut = std::fmin(1.0, (0.45 - t) / 0.05);
            const double n = noise.Next();
            const double body = std::sin(kTwoPi * phase) * DecayFor(t, 0.055);
            // One noise sample feeds both filters. The rattle decays more slowly than the body, so
            // the hit starts with a thump and ends as hiss.
            const double rattle = (1.2 * tone.Band(static_cast<float>(n)) + 0.5 * air.High(static_cast<float>(n))) *
                                  DecayFor(t, 0.13);
            out.Add(frame, static_cast<float>(hit.velocity * 0.42 * attack * fadeOut * (0.8 * body + rattle)), centre);
        });
    }
}

void RenderHiHat(StereoBuffer& out, const std::vector<Note>& hits, double pan, bool open, std::uint64_t seed) {
    Noise noise(seed);
    const Pan gains = Pan::At(pan);
    const double tau = open ? 0.16 : 0.022;
    // About 1.12 s when open and 0.15 s when closed. The final fifth is also faded, so the cut is
    // silent.
    const double length = 7.0 * tau;
    for (const Note& hit : hits) {
        StateVariableFilter highPass, sheen;
        OnePoleLowPass top;
        highPass.Set(7800.0, 0.8);
        sheen.Set(10000.0, 1.4);
        top.Set(13000.0);
        ForEachSample(out.Frames(), hit.start, length, [&](std::size_t frame, double t) {
            const float n = noise.Next();
            const double attack = std::fmin(1.0, t / 0.0005);
            const double fadeOut = std::fmin(1.0, (length - t) / (0.2 * length));
            const double s = top.Process(highPass.High(n) + 0.5f * sheen.Band(n));
            out.Add(frame, static_cast<float>(hit.velocity * 0.16 * attack * fadeOut * DecayFor(t, tau) * s), gains);
        });
    }
}

void RenderTom(StereoBuffer& out, const std::vector<Note>& hits, double pan) {
    const Pan gains = Pan::At(pan);
    for (const Note& hit : hits) {
        double phase = 0.0;
        const double hz = hit.pitch;  // toms take their pitch in Hz
        ForEachSample(out.Frames(), hit.start, 0.6, [&](std::size_t frame, double t) {
            phase += hz * (1.0 + 0.55 * DecayFor(t, 0.05)) / kSampleRate;
            const double attack = std::fmin(1.0, t / 0.001);
            const double fadeOut = std::fmin(1.0, (0.6 - t) / 0.06);
            // The second harmonic uses the same phase, so it follows the downward glide exactly,
            // and it dies early to leave a plain sine.
            const double s = std::sin(kTwoPi * phase) + 0.25 * std::sin(2.0 * kTwoPi * phase) * DecayFor(t, 0.05);
            out.Add(frame, static_cast<float>(hit.velocity * 0.36 * attack * fadeOut * DecayFor(t, 0.2) * s), gains);
        });
    }
}

void RenderCrash(StereoBuffer& out, const std::vector<Note>& hits, std::uint64_t seed) {
    // Separate generators keep the two sides unrelated, which makes the crash wide rather than a
    // mono noise in the centre.
    Noise noiseL(seed), noiseR(seed * 31 + 7);
    constexpr double kLength = 3.5;
    for (const Note& hit : hits) {
        StateVariableFilter hpL, hpR, lpL, lpR;
        hpL.Set(3800.0, 0.7);
        hpR.Set(3900.0, 0.7);
        lpL.Set(12500.0, 0.7);
        lpR.Set(12500.0, 0.7);
        const std::size_t first = SecondsToFrame(hit.start);
        const std::size_t count = SecondsToFrame(kLength);
        for (std::size_t i = 0; i < count && first + i < out.Frames(); ++i) {
            const double t = static_cast<double>(i) / kSampleRate;
            const double attack = std::fmin(1.0, t / 0.002);
            const double fadeOut = std::fmin(1.0, (kLength - t) / 0.5);
            // A fast part gives the splash and a slow part the long wash. Their weights sum to 1,
            // so the peak stays under 0.2 times velocity before filtering.
            const double env = hit.velocity * 0.2 * attack * fadeOut * (0.6 * DecayFor(t, 0.08) + 0.4 * DecayFor(t, 0.95));
            out.left[first + i] += static_cast<float>(env * lpL.Low(hpL.High(noiseL.Next())));
            out.right[first + i] += static_cast<float>(env * lpR.Low(hpR.High(noiseR.Next())));
        }
    }
}

void RenderRiser(StereoBuffer& out, double start, double length, double level, std::uint64_t seed) {
    Noise noiseL(seed), noiseR(seed ^ 0x5A5A5A5Aull);
    StateVariableFilter bandL, bandR;
    const std::size_t first = SecondsToFrame(start);
    const std::size_t count = SecondsToFrame(length);
    for (std::size_t i = 0; i < count && first + i < out.Frames(); ++i) {
        const double u = static_cast<double>(i) / static_cast<double>(count);
        if (i % kControlBlock == 0) {
            // Rises by equal ratios in equal times: 350 Hz at the start, about 1670 halfway,
            // approaching 8000 at the end. A linear sweep would rush through the low octaves.
            const double hz = 350.0 * std::pow(8000.0 / 350.0, u);
            bandL.Set(hz, 2.2);
            bandR.Set(hz * 1.03, 2.2);
        }
        // Swells with the sweep and closes in the last few milliseconds so it ends without a click.
        const double tail = std::fmin(1.0, static_cast<double>(count - i) / (0.006 * kSampleRate));
        // The square holds the level to a quarter at the midpoint, leaving most of the swell for
        // the end.
        const double env = level * u * u * tail;
        out.left[first + i] += static_cast<float>(env * bandL.Band(noiseL.Next()));
        out.right[first + i] += static_cast<float>(env * bandR.Band(noiseR.Next()));
    }
}

}  // namespace music
