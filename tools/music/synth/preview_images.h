#pragma once

#include <filesystem>
#include <vector>

#include "synth/stereo_buffer.h"

namespace music {

// Pictures for checking the track by eye: the waveform of both channels (left above, right
// below) and a spectrogram on a logarithmic frequency axis from 30 Hz to 20 kHz. `markers`
// (seconds) are drawn as faint vertical lines, for the cues the music follows. Throws
// std::runtime_error when a file cannot be written.
void WriteWaveformPng(const StereoBuffer& audio, const std::vector<double>& markers,
                      const std::filesystem::path& path);
void WriteSpectrogramPng(const StereoBuffer& audio, const std::vector<double>& markers,
                         const std::filesystem::path& path);

}  // namespace music
