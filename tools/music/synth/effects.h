#pragma once

#include <vector>

#include "synth/stereo_buffer.h"

namespace music {

// Tempo-synced ping-pong echo: the first repeat comes from the left, the next from the right.
// Returns only the echoes (the wet signal); the caller mixes them under the dry part.
StereoBuffer PingPongDelay(const StereoBuffer& in, double delaySeconds, double feedback, double dampingHz);

// Eight-line feedback delay network with damping: a smooth, dense hall. Returns the wet signal.
StereoBuffer Reverb(const StereoBuffer& in, double decaySeconds, double dampingHz, double preDelaySeconds);

// Lowers `buffer` under each kick so the low end breathes with the beat: `depth` (0..1) is the
// dip right at a hit, recovering over `recoverySeconds`.
void DuckUnderHits(StereoBuffer& buffer, const std::vector<double>& hitTimes, double depth, double recoverySeconds);

// Removes rumble below `cutoffHz` (12 dB/octave).
void HighPass(StereoBuffer& buffer, double cutoffHz);

// Lifts everything above about `cornerHz` by `gainDb`: the mix's presence and air.
void HighShelf(StereoBuffer& buffer, double cornerHz, double gainDb);

}  // namespace music
