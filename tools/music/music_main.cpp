// Composes the demo's music, masters it and writes it as MP3, with preview pictures.
//
// usage: music_generator <output.mp3> <preview directory>

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>

#include "synth/arrangement.h"
#include "synth/mastering.h"
#include "synth/mp3_encoder.h"
#include "synth/preview_images.h"

namespace {

constexpr double kTargetLufs = -14.0;
constexpr double kTruePeakCeilingDb = -2.0;  // leaves room for the encoder's own overshoot
constexpr int kBitRateKbps = 192;

// The steady clock never runs backwards, so a change of system time cannot distort the figures.
double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    // argv[0] counts as well, so two arguments make three. Wrong usage exits with 2, a failure
    // while working with 1.
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <output.mp3> <preview directory>\n", argv[0]);
        return 2;
    }
    try {
        const std::filesystem::path output = argv[1];
        const std::filesystem::path previews = argv[2];
        const auto start = std::chrono::steady_clock::now();

        const std::vector<music::Stem> stems = music::RenderStems();
        for (const music::Stem& stem : stems) {
            std::printf("music: stem %-9s %6.1f LUFS\n", stem.name.c_str(), music::IntegratedLoudness(stem.audio));
        }
        music::StereoBuffer mix = music::MixStems(stems);
        const double synthesis = SecondsSince(start);

        // Mastering works on the mix itself, so the encoder and the pictures below get the
        // mastered sound.
        const music::MasterFigures figures = music::Master(mix, kTargetLufs, kTruePeakCeilingDb);
        // Each reading counts from the same start, so earlier stages are subtracted: readings of
        // 10, 12 and 15 s mean 10 s of synthesis, 2 s of mastering and 3 s of encoding.
        const double mastering = SecondsSince(start) - synthesis;

        const std::vector<std::uint8_t> mp3 = music::EncodeMp3(mix, kBitRateKbps);
        const double encoding = SecondsSince(start) - synthesis - mastering;

        // A bare file name has no parent path, and then there is no directory to create.
        if (output.has_parent_path()) std::filesystem::create_directories(output.parent_path());
        // The partial file sits beside the output, so the rename stays within one directory.
        const std::filesystem::path partial = output.string() + ".partial";
        {
            // The inner block closes the stream before the file is renamed.
            std::ofstream file(partial, std::ios::binary | std::ios::trunc);
            file.write(reinterpret_cast<const char*>(mp3.data()), static_cast<std::streamsize>(mp3.size()));
            // This also catches a failed open, since writing to such a stream leaves it in a
            // failed state.
            if (!file) throw std::runtime_error("cannot write " + partial.string());
        }
        std::filesystem::rename(partial, output);  // never leave a truncated file under the real name

        std::vector<double> markers;
        for (const music::Cue& cue : music::PictureCues()) markers.push_back(cue.seconds);
        // The MP3 already has its final name here, so an exception from the pictures gives exit
        // code 1 but leaves the music in place.
        std::filesystem::create_directories(previews);
        music::WriteWaveformPng(mix, markers, previews / "music-waveform.png");
        music::WriteSpectrogramPng(mix, markers, previews / "music-spectrogram.png");

        std::printf("music: %.2f s, make-up %+.1f dB, %.2f LUFS, true peak %.2f dBTP before encoding\n", mix.Seconds(),
                    figures.gainDb, figures.loudnessLufs, figures.truePeakDb);
        std::printf("music: %zu bytes; synthesis %.2f s, mastering %.2f s, encoding %.2f s, total %.2f s\n", mp3.size(),
                    synthesis, mastering, encoding, SecondsSince(start));
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "music: %s\n", error.what());
        return 1;
    }
}
