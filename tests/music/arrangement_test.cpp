// The arrangement against the picture: each part enters on its cue, the break carries the swing
// and the track ends in silence.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "synth/arrangement.h"

namespace {

using music::Stem;
using music::StereoBuffer;

// Averages the squared samples of both channels over the half-open range from..to and gives the
// power in dB, so a full-scale sine in both channels reads about -3 dB.
double RmsDb(const StereoBuffer& audio, double from, double to) {
    const auto first = music::SecondsToFrame(from);
    const auto last = std::min(audio.Frames(), music::SecondsToFrame(to));
    double sum = 0.0;
    for (std::size_t i = first; i < last; ++i) {
        sum += static_cast<double>(audio.left[i]) * audio.left[i] + static_cast<double>(audio.right[i]) * audio.right[i];
    }
    // The 2 averages left and right, max keeps an empty range from dividing by zero, and 1e-30
    // turns silence into -300 dB instead of minus infinity.
    return 10.0 * std::log10(sum / (2.0 * static_cast<double>(std::max<std::size_t>(1, last - first))) + 1e-30);
}

class ArrangementTest : public testing::Test {
protected:
    // The stems are rendered once for the whole suite; references from StemNamed and Stems stay
    // valid until TearDownTestSuite deletes them.
    static void SetUpTestSuite() { s_stems = new std::vector<Stem>(music::RenderStems()); }
    static void TearDownTestSuite() {
        delete s_stems;
        s_stems = nullptr;
    }
    static const StereoBuffer& StemNamed(const std::string& name) {
        for (const Stem& stem : *s_stems) {
            if (stem.name == name) return stem.audio;
        }
        // An unknown name throws, so a renamed stem fails the test instead of being measured as
        // something else.
        throw std::invalid_argument("no stem " + name);
    }
    static const std::vector<Stem>& Stems() { return *s_stems; }

private:
    static std::vector<Stem>* s_stems;
};
std::vector<Stem>* ArrangementTest::s_stems = nullptr;

// Highest absolute sample of either channel in dB. Unlike RmsDb it catches a single short attack,
// which an average over the range would dilute.
double PeakIn(const StereoBuffer& audio, double from, double to) {
    float peak = 0.0f;
    for (std::size_t i = music::SecondsToFrame(from); i < std::min(audio.Frames(), music::SecondsToFrame(to)); ++i) {
        peak = std::max({peak, std::fabs(audio.left[i]), std::fabs(audio.right[i])});
    }
    return 20.0 * std::log10(peak + 1e-30);
}

// One test, because rendering the stems takes a few seconds.
TEST_F(ArrangementTest, FollowsThePicture) {
    {
        SCOPED_TRACE("each part enters exactly on its cue");
        const struct {
            const char* stem;
            double cue;
            const char* picture;
        } entries[] = {
            {"pads", 0.0, "the fade-in"},
            {"bells", 4.25, "the planet starts to rise"},
            {"arpeggio", 11.0, "the moon appears"},
            {"bass", 15.0, "the arpeggio has settled"},
            {"drums", 21.0, "the first ship flies past"},
            {"lead", 27.0, "the second ship"},
        };
        for (const auto& entry : entries) {
            const StereoBuffer& audio = StemNamed(entry.stem);
            SCOPED_TRACE(std::string(entry.stem) + " at " + entry.picture);
            // The pads enter at 0.0, so there is no stretch before their cue to measure.
            if (entry.cue > 0.0) {
                // The window stops 1 ms early so that rounding at the edge cannot let in the first
                // frame of the part: the bells are measured from 0 to 4.249 s.
                EXPECT_LT(RmsDb(audio, 0.0, entry.cue - 0.001), -120.0) << "sounds before its cue";
            }
            EXPECT_GT(RmsDb(audio, entry.cue, entry.cue + 1.0), -60.0) << "silent after its cue";
        }
    }
    {
        SCOPED_TRACE("the rising motif lands when the planet comes to rest");
        const StereoBuffer& bells = StemNamed("bells");
        // 3 dB is about 1.4 times the amplitude of anything in the half second before the landing.
        EXPECT_GT(PeakIn(bells, 9.25, 9.3), PeakIn(bells, 8.75, 9.249) + 3.0);
    }
    {
        SCOPED_TRACE("the ships and the rolls get the strongest hit on their beat");
        const StereoBuffer& drums = StemNamed("drums");
        for (double cue : {21.0, 27.0, 33.0, 35.0, 40.0, 48.0}) {
            SCOPED_TRACE(cue);
            // The first 50 ms from the cue must beat the half second before it, for example 27.0
            // to 27.05 against 26.5 to 26.999.
            EXPECT_GT(PeakIn(drums, cue, cue + 0.05), PeakIn(drums, cue - 0.5, cue - 0.001)) << "the fill outshouts the downbeat";
        }
    }
    {
        SCOPED_TRACE("the swing is a break without the beat");
        const StereoBuffer& drums = StemNamed("drums");
        // 12 dB less is about a quarter of the amplitude; the break must be that much quieter than
        // the beat both before and after it.
        EXPECT_LT(RmsDb(drums, 44.8, 46.8), RmsDb(drums, 41.0, 43.0) - 12.0);
        EXPECT_LT(RmsDb(drums, 44.8, 46.8), RmsDb(drums, 48.5, 50.5) - 12.0);
    }
    {
        SCOPED_TRACE("the mix ends in digital silence");
        const StereoBuffer mix = music::MixStems(Stems());
        EXPECT_DOUBLE_EQ(mix.Seconds(), music::kTrackSeconds);
        for (std::size_t i = music::SecondsToFrame(60.0); i < mix.Frames(); ++i) {
            // Exact zeros are required, not just a low level, and ASSERT stops at the first bad
            // frame instead of reporting thousands.
            ASSERT_EQ(mix.left[i], 0.0f) << i;
            ASSERT_EQ(mix.right[i], 0.0f) << i;
        }
    }
}

TEST(PictureCues, MainCuesFallOnBeatsOfTheTempo) {
    for (const music::Cue& cue : music::PictureCues()) {
        // Comparing doubles with == works here because 4.25 and 9.25 are exact in binary.
        if (cue.seconds == 4.25 || cue.seconds == 9.25) continue;  // the planet's rise, off the grid
        const double beats = cue.seconds / music::kBeatSeconds;
        // EXPECT_DOUBLE_EQ allows a few units in the last place, which the division by
        // kBeatSeconds can leave.
        EXPECT_DOUBLE_EQ(beats, std::round(beats)) << cue.what;
    }
}

}  // namespace
