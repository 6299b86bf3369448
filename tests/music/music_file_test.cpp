// Checks the generated track with tools that are not ours: ffprobe for the container figures,
// ffmpeg's decoder for the samples and its EBU R128 meter for loudness and true peak.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>

#include "external_tools.h"
#include "support/temp_dir.h"

namespace {

using music_test::DecodeStereo;
using music_test::Quoted;
using music_test::RunCommand;

// Has to match the rate DecodeStereo asks ffmpeg for, or the times below would point at the wrong
// samples.
constexpr double kRate = 44100.0;

double RmsDb(const std::vector<float>& stereo, double fromSeconds, double toSeconds) {
    // The samples are interleaved, so the time is cut to a whole frame before doubling: 0.25 s is
    // frame 11025 and index 22050, which is a left sample.
    const auto first = static_cast<std::size_t>(fromSeconds * kRate) * 2;
    const auto last = std::min(stereo.size(), static_cast<std::size_t>(toSeconds * kRate) * 2);
    double sum = 0.0;
    for (std::size_t i = first; i < last; ++i) sum += static_cast<double>(stereo[i]) * stereo[i];
    return 10.0 * std::log10(sum / static_cast<double>(std::max<std::size_t>(1, last - first)) + 1e-30);
}

// Asks ffprobe for one key=value pair per line and collects the pairs in a map. A key that was not
// printed is missing from the map, so at() in the test throws and the test fails.
std::map<std::string, std::string> Probe(const std::string& path) {
    const std::string text = RunCommand("ffprobe -v error -show_entries "
                                        "stream=codec_name,sample_rate,channels,bit_rate:format=duration,format_name "
                                        "-of default=noprint_wrappers=1 " + Quoted(path));
    std::map<std::string, std::string> values;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const auto eq = line.find('=');
        // Splits at the first equals sign, so a value may contain another one; lines without any
        // are skipped.
        if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
}

class MusicFileTest : public testing::Test {
protected:
    // Decoding runs once for the suite, and the tests share the samples read-only until they are
    // deleted in TearDownTestSuite.
    static void SetUpTestSuite() { s_samples = new std::vector<float>(DecodeStereo(MUSIC_FILE)); }
    static void TearDownTestSuite() {
        delete s_samples;
        s_samples = nullptr;
    }
    static const std::vector<float>& Samples() { return *s_samples; }

private:
    static std::vector<float>* s_samples;
};
std::vector<float>* MusicFileTest::s_samples = nullptr;

TEST_F(MusicFileTest, IsAStereoMp3At44100HzAnd192KbpsOfAboutOneMinute) {
    const auto values = Probe(MUSIC_FILE);
    EXPECT_EQ(values.at("format_name"), "mp3");
    EXPECT_EQ(values.at("codec_name"), "mp3");
    EXPECT_EQ(values.at("sample_rate"), "44100");
    EXPECT_EQ(values.at("channels"), "2");
    EXPECT_EQ(values.at("bit_rate"), "192000");
    const double duration = std::stod(values.at("duration"));
    EXPECT_GE(duration, 60.0);  // the demo plays 60 s of it
    EXPECT_LE(duration, 61.5);
    const auto bytes = std::filesystem::file_size(MUSIC_FILE);
    // 192000 bits are 24000 bytes a second, so 60 s take 1,440,000 bytes; the tolerance of 2000 is
    // worth about 0.08 s of audio.
    EXPECT_NEAR(static_cast<double>(bytes), duration * 192000.0 / 8.0, 2000.0);  // constant bit rate
}

TEST_F(MusicFileTest, DecodedAudioNeverClipsAndPeaksBelowMinusOneDbfs) {
    // At least a minute of stereo, 5,292,000 samples, must be there; an empty decode would
    // otherwise pass the peak checks below.
    ASSERT_GT(Samples().size(), static_cast<std::size_t>(60.0 * kRate * 2));
    float peak = 0.0f;
    std::size_t atFullScale = 0;
    for (float s : Samples()) {
        peak = std::max(peak, std::fabs(s));
        if (std::fabs(s) >= 0.999f) ++atFullScale;
    }
    EXPECT_EQ(atFullScale, 0u);
    EXPECT_LT(20.0 * std::log10(peak), -1.0);
}

TEST_F(MusicFileTest, SwellsFromSilenceAndHasDecayedByTheEnd) {
    EXPECT_LT(RmsDb(Samples(), 0.0, 0.25), -60.0);
    // The swell is audible well before the picture has faded in.
    EXPECT_GT(RmsDb(Samples(), 3.0, 4.0), -40.0);
    // The last note has died away when the demo ends at 60 s.
    EXPECT_LT(RmsDb(Samples(), 59.9, 60.4), -70.0);
    // Winding down: the black screen after 57 s hears much less than the climax before 51 s.
    EXPECT_LT(RmsDb(Samples(), 57.0, 59.0), RmsDb(Samples(), 48.0, 51.0) - 12.0);
}

TEST_F(MusicFileTest, LoudnessIsAboutMinus14LufsWithTruePeakBelowMinusOneDbtp) {
    // ffmpeg writes the meter's report to standard error, so 2>&1 is needed for RunCommand to
    // capture it. The null output decodes the track without writing a file.
    const std::string report = RunCommand("ffmpeg -hide_banner -nostats -i " + Quoted(MUSIC_FILE) +
                                          " -af ebur128=peak=true -f null - 2>&1");
    std::smatch match;
    // The meter also logs running values while it decodes, so the search begins at the last
    // summary. Without one, substr throws and the test fails.
    const auto summary = report.substr(report.rfind("Summary:"));
    ASSERT_TRUE(std::regex_search(summary, match, std::regex(R"(I:\s+(-?[0-9.]+) LUFS)")));
    // match points into summary, so summary must outlive each use of match[1].
    EXPECT_NEAR(std::stod(match[1]), -14.0, 0.5);
    ASSERT_TRUE(std::regex_search(summary, match, std::regex(R"(Peak:\s+(-?[0-9.]+) dBFS)")));
    EXPECT_LT(std::stod(match[1]), -1.0);
}

TEST_F(MusicFileTest, GeneratorWritesTheSameBytesEveryTime) {
    testing_support::ScopedWorkingDirectory dir;
    // The output names are relative and land in the temporary directory, so the generator cannot
    // overwrite the track it is compared with.
    RunCommand(Quoted(MUSIC_GENERATOR) + " again.mp3 previews > /dev/null");
    auto read = [](const std::filesystem::path& path) {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    };
    const std::string again = read(dir.Path() / "again.mp3");
    // read returns an empty string for a file it cannot open, so without this check two missing
    // files would count as equal.
    EXPECT_FALSE(again.empty());
    // A plain comparison inside EXPECT_TRUE keeps a mismatch from printing more than a megabyte of
    // binary data.
    EXPECT_TRUE(again == read(MUSIC_FILE)) << "the generator is not deterministic";
    for (const char* png : {"music-waveform.png", "music-spectrogram.png"}) {
        const std::string image = read(dir.Path() / "previews" / png);
        // A PNG file starts with an 8-byte signature whose bytes 1 to 3 spell PNG. The size is
        // asserted first because substr throws on an empty string.
        ASSERT_GE(image.size(), 8u) << png;
        EXPECT_EQ(image.substr(1, 3), "PNG") << png;
    }
}

}  // namespace
