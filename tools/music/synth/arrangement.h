#pragma once

#include <string>
#include <vector>

#include "synth/stereo_buffer.h"

namespace music {

// "vertical cosmos": 120 beats per minute, D minor moving up to E minor for the last part,
// composed to the picture so that music time is demo time.
inline constexpr double kTempoBpm = 120.0;
inline constexpr double kBeatSeconds = 60.0 / kTempoBpm;
inline constexpr double kTrackSeconds = 60.5;

// The moments of the picture the music lands on, in seconds.
struct Cue {
    double seconds;
    const char* what;
};
const std::vector<Cue>& PictureCues();

// One rendered stem of the mix, kept apart so its level can be reported and checked.
struct Stem {
    std::string name;
    StereoBuffer audio;
};

// Renders every part of the track, effects included, as separate stems at mix level.
std::vector<Stem> RenderStems();

// The stems summed, with the ending faded to true silence before kTrackSeconds.
StereoBuffer MixStems(const std::vector<Stem>& stems);

}  // namespace music
