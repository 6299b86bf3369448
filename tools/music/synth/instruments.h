#pragma once

// The voices of the track. Each renders whole notes into a stereo buffer at absolute times, so
// the arrangement is a list of calls and nothing is streamed.

#include <cstdint>
#include <functional>
#include <vector>

#include "synth/stereo_buffer.h"

namespace music {

struct Note {
    double start;     // seconds
    double length;    // seconds until release
    double pitch;     // MIDI note number
    double velocity;  // 0..1
};

// Filter cutoff (Hz) as a function of absolute time, for slow sweeps across a section.
using CutoffCurve = std::function<double(double seconds)>;

// Warm detuned-saw pad; six voices per note spread across the stereo field.
void RenderPad(StereoBuffer& out, const std::vector<Note>& notes, const Adsr& envelope,
               const CutoffCurve& cutoff, std::uint64_t seed);

// Two-operator FM bell: a bright strike that mellows as the modulation index decays.
void RenderBell(StereoBuffer& out, const std::vector<Note>& notes, double pan, double decaySeconds);

// Short plucked saw with a snappy filter envelope, for arpeggios.
void RenderPluck(StereoBuffer& out, const std::vector<Note>& notes, double pan,
                 const CutoffCurve& brightness);

// Singing two-saw lead with delayed vibrato.
void RenderLead(StereoBuffer& out, const std::vector<Note>& notes);

// Round bass: a sine fundamental under a low-passed saw, centred.
void RenderBass(StereoBuffer& out, const std::vector<Note>& notes);

// Drums. Each hit is a start time and a velocity; pitched drums take their pitch in Hz.
void RenderKick(StereoBuffer& out, const std::vector<Note>& hits);
void RenderSnare(StereoBuffer& out, const std::vector<Note>& hits, std::uint64_t seed);
void RenderHiHat(StereoBuffer& out, const std::vector<Note>& hits, double pan, bool open,
                 std::uint64_t seed);
void RenderTom(StereoBuffer& out, const std::vector<Note>& hits, double pan);
void RenderCrash(StereoBuffer& out, const std::vector<Note>& hits, std::uint64_t seed);

// Band-pass filtered noise swept upward from start to start + length, swelling in level.
void RenderRiser(StereoBuffer& out, double start, double length, double level, std::uint64_t seed);

}  // namespace music
