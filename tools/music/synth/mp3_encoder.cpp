#include "synth/mp3_encoder.h"

#include <lame.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

namespace music {
namespace {

struct LameCloser {
    void operator()(lame_global_flags* flags) const { lame_close(flags); }
};

void Check(int result, const char* what) {
    if (result < 0) throw std::runtime_error(std::string("LAME ") + what + " failed with " + std::to_string(result));
}

}  // namespace

std::vector<std::uint8_t> EncodeMp3(const StereoBuffer& audio, int kilobitsPerSecond) {
    std::unique_ptr<lame_global_flags, LameCloser> lame(lame_init());
    if (!lame) throw std::runtime_error("LAME could not be initialised");
    lame_global_flags* gf = lame.get();
    Check(lame_set_in_samplerate(gf, static_cast<int>(kSampleRate)), "sample rate");
    Check(lame_set_out_samplerate(gf, static_cast<int>(kSampleRate)), "output sample rate");
    Check(lame_set_num_channels(gf, 2), "channel count");
    Check(lame_set_mode(gf, JOINT_STEREO), "mode");
    Check(lame_set_VBR(gf, vbr_off), "constant bit rate");
    Check(lame_set_brate(gf, kilobitsPerSecond), "bit rate");
    Check(lame_set_quality(gf, 2), "quality");  // near-best psychoacoustics at a modest cost
    Check(lame_set_bWriteVbrTag(gf, 1), "info tag");
    Check(lame_init_params(gf), "parameters");
    // LAME quietly rounds a rate Layer III does not have to the nearest one it has.
    if (lame_get_brate(gf) != kilobitsPerSecond || lame_get_out_samplerate(gf) != static_cast<int>(kSampleRate)) {
        throw std::runtime_error("LAME cannot encode " + std::to_string(kilobitsPerSecond) + " kbit/s at this rate");
    }

    // LAME's bit-rate presets turn the input down a little (to 0.97 at 192 kbit/s) as headroom
    // against clipping. The master already holds its own true-peak ceiling, and that scaling
    // would only make the track quieter than it was mastered, so it is undone here.
    const float undoPresetScale = 1.0f / lame_get_scale(gf);

    std::vector<std::uint8_t> mp3;
    constexpr int kChunk = 8192;
    std::vector<unsigned char> buffer(static_cast<std::size_t>(kChunk + kChunk / 4 + 7200));
    std::vector<float> left(kChunk), right(kChunk);
    const std::size_t frames = audio.Frames();
    for (std::size_t offset = 0; offset < frames; offset += kChunk) {
        const int count = static_cast<int>(std::min<std::size_t>(kChunk, frames - offset));
        for (int i = 0; i < count; ++i) {
            left[static_cast<std::size_t>(i)] = audio.left[offset + static_cast<std::size_t>(i)] * undoPresetScale;
            right[static_cast<std::size_t>(i)] = audio.right[offset + static_cast<std::size_t>(i)] * undoPresetScale;
        }
        const int written = lame_encode_buffer_ieee_float(gf, left.data(), right.data(), count, buffer.data(),
                                                          static_cast<int>(buffer.size()));
        Check(written, "encoding");
        mp3.insert(mp3.end(), buffer.begin(), buffer.begin() + written);
    }
    const int flushed = lame_encode_flush(gf, buffer.data(), static_cast<int>(buffer.size()));
    Check(flushed, "flush");
    mp3.insert(mp3.end(), buffer.begin(), buffer.begin() + flushed);

    // LAME reserved the first frame for the Info tag; fill it in now that the totals are known.
    std::vector<unsigned char> tag(2880);
    const std::size_t tagSize = lame_get_lametag_frame(gf, tag.data(), tag.size());
    if (tagSize == 0 || tagSize > tag.size() || tagSize > mp3.size()) {
        throw std::runtime_error("LAME did not produce its Info tag frame");
    }
    std::copy(tag.begin(), tag.begin() + static_cast<std::ptrdiff_t>(tagSize), mp3.begin());
    return mp3;
}

}  // namespace music
