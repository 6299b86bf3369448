/*
 * Encodes a generated PCM signal with LAME, entirely in memory, and returns the finished bytes.
 * LAME needs its calls in this order: settings, lame_init_params, encoding, flush, then the
 * optional info frame, and lame_close last. Each failure check closes the handle by hand before it
 * throws.
 */
#include "mp3_fixture.h"

#include <lame.h>

#include <cstring>
#include <stdexcept>

namespace audio_fixtures {

std::string EncodeTestMp3(const Mp3Options& options) {
    std::vector<std::int16_t> samples = TestSignal(options);
    lame_global_flags* lame = lame_init();
    lame_set_in_samplerate(lame, options.sampleRate);
    lame_set_out_samplerate(lame, options.sampleRate);
    lame_set_num_channels(lame, options.channels);
    lame_set_mode(lame, options.channels == 1 ? MONO : JOINT_STEREO);
    lame_set_brate(lame, options.kilobitsPerSecond);
    lame_set_quality(lame, 7);
    lame_set_bWriteVbrTag(lame, options.infoTag ? 1 : 0);
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        throw std::runtime_error("LAME refused the encoder settings");
    }
    const int frames = static_cast<int>(samples.size() / static_cast<std::size_t>(options.channels));
    // LAME's worst case for one encode call is 1.25 times the samples per channel plus 7200 bytes;
    // the further 8192 leave room for the flush, which writes to the same buffer. For 2 s at 44100
    // Hz that is 110250 + 7200 + 8192 = 125642 bytes.
    std::string mp3(static_cast<std::size_t>(frames) * 5 / 4 + 7200 + 8192, '\0');
    auto* out = reinterpret_cast<unsigned char*>(mp3.data());
    int written = 0;
    if (options.channels == 1) {
        written = lame_encode_buffer(lame, samples.data(), samples.data(), frames, out, static_cast<int>(mp3.size()));
    } else {
        written = lame_encode_buffer_interleaved(lame, samples.data(), frames, out, static_cast<int>(mp3.size()));
    }
    if (written < 0) {
        lame_close(lame);
        throw std::runtime_error("LAME failed to encode");
    }
    // The encoder still holds some audio, which goes right behind the bytes written so far, so
    // only the remaining room is passed.
    const int flushed = lame_encode_flush(lame, out + written, static_cast<int>(mp3.size()) - written);
    if (flushed < 0) {
        lame_close(lame);
        throw std::runtime_error("LAME failed to flush");
    }
    mp3.resize(static_cast<std::size_t>(written + flushed));
    if (options.infoTag) {
        // The first frame was written as a placeholder; now that the length is known, fill it in.
        unsigned char tag[2880];
        const std::size_t tagSize = lame_get_lametag_frame(lame, tag, sizeof tag);
        if (tagSize == 0 || tagSize > mp3.size()) {
            lame_close(lame);
            throw std::runtime_error("LAME gave no info frame");
        }
        std::memcpy(mp3.data(), tag, tagSize);
    }
    lame_close(lame);
    return mp3;
}

} // namespace audio_fixtures
