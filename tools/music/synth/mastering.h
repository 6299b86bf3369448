#pragma once

#include "synth/stereo_buffer.h"

namespace music {

// Integrated loudness in LUFS (ITU-R BS.1770-4: K-weighting, 400 ms blocks with 75 % overlap,
// absolute gate at -70 LUFS and relative gate 10 LU below the ungated level). Returns -inf for
// silence.
double IntegratedLoudness(const StereoBuffer& audio);

// The highest absolute value of the signal reconstructed between samples (4x oversampling),
// as a linear gain. Inter-sample peaks are what overloads a decoder or a DAC even when no stored
// sample reaches full scale.
double TruePeak(const StereoBuffer& audio);

// Look-ahead brick-wall limiter on the oversampled peak: afterwards TruePeak(audio) stays at or
// below `ceiling` (linear). Gain reduction starts `lookaheadSeconds` before each peak and
// recovers exponentially over about `releaseSeconds`, so there are no steps in the gain.
void LimitTruePeak(StereoBuffer& audio, double ceiling, double lookaheadSeconds, double releaseSeconds);

struct MasterFigures {
    double gainDb;           // make-up gain applied before the limiter
    double loudnessLufs;     // integrated loudness of the result
    double truePeakDb;       // true peak of the result, dBTP
};

// Brings the mix to `targetLufs` with its true peak held at `ceilingDb` dBTP. The make-up gain is
// refined a few times because the limiter takes back a little of what the gain adds.
MasterFigures Master(StereoBuffer& mix, double targetLufs, double ceilingDb);

}  // namespace music
