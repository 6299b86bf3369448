// The demo's own frames at key moments of its minute, compared with reference pictures made by this
// program on a software renderer. A different renderer draws edges and filters a little differently,
// so the comparison allows a small mean difference and differences confined to a few pixels; anything
// misplaced, missing, mistimed or wrongly coloured shows.
//
// After a deliberate change of the pictures, the references are made again with
//   DEMO_UPDATE_GOLDEN=1 build/tests/capture/capture_tests --gtest_filter='DemoGolden.*'
// and looked at before they are committed.
#include "capture_run.h"
#include "headless_demo.h"
#include "image_compare.h"
#include "png_file.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;
using capture_test::Compare;
using capture_test::Exceeds;
using capture_test::MeanColour;

constexpr int kWidth = 320;
constexpr int kHeight = 180; // 16:9, the aspect ratio of the default capture size: the same timings
constexpr int kFps = 30;

// Keeps the pictures of chosen frames.
class KeepingSink final : public capture::FrameSink {
public:
    explicit KeepingSink(std::set<std::int64_t> wanted) : m_wanted(std::move(wanted)) {}
    bool Begin(std::string*) override { return true; }
    gpu::Image AcquirePicture() override { return std::move(m_spare); }
    bool Write(std::int64_t index, gpu::Image picture, std::span<const std::int16_t>, std::string*) override {
        if (m_wanted.count(index) != 0) {
            kept[index] = std::move(picture);
        } else {
            m_spare = std::move(picture);
        }
        return true;
    }
    bool Finish(std::string*) override { return true; }
    double EncodingSeconds() const override { return 0.0; }

    std::map<std::int64_t, gpu::Image> kept;

private:
    std::set<std::int64_t> m_wanted;
    gpu::Image m_spare;
};

fs::path SourceDirectory() {
    const char* source = std::getenv("DEMO_SOURCE_DIR");
    return source != nullptr ? fs::path(source) : fs::path(".");
}

fs::path BuildDirectory() {
    const char* build = std::getenv("DEMO_BUILD_DIR");
    return build != nullptr ? fs::path(build) : fs::path(".");
}

struct Moment {
    int seconds;
    const char* what;
};

// The timeline: black before anything, fading in, the planet risen, the moon out, the view swung
// round, fading out.
constexpr Moment kMoments[] = {
    {0, "black: the first frame, under the opaque overlay"},
    {3, "fading in: the sky half dark"},
    {10, "the planet risen into view"},
    {25, "the planet with its moon beside it"},
    {46, "the view swung round after 44 s"},
    {55, "fading out"},
};

std::string ReferenceName(int seconds) {
    return "demo_" + std::to_string(kWidth) + "x" + std::to_string(kHeight) + "_" + std::to_string(seconds) +
           "s.png";
}

class DemoGolden : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::set<std::int64_t> wanted;
        for (const Moment& moment : kMoments) {
            wanted.insert(std::int64_t{moment.seconds} * kFps);
        }
        KeepingSink sink(wanted);
        capture::HeadlessDemo demo;
        std::string error;
        ASSERT_TRUE(demo.Start({kWidth, kHeight, false}, &error)) << error;
        const capture::CaptureResult result =
            capture::RunCapture(demo, sink, {0, *wanted.rbegin() + 1}, kFps, {});
        ASSERT_EQ(result.outcome, capture::CaptureOutcome::Done) << result.error;
        s_pictures = std::move(sink.kept);
        // Every picture is kept beside the build for a look, whatever the comparison says.
        const fs::path shown = BuildDirectory() / "preview" / "capture";
        fs::create_directories(shown);
        for (const auto& [index, picture] : s_pictures) {
            capture::WritePng(shown / ReferenceName(static_cast<int>(index / kFps)), picture,
                              capture::PngCompression::Fast, &error);
        }
    }
    static void TearDownTestSuite() { s_pictures.clear(); }

    static const gpu::Image& At(int seconds) { return s_pictures.at(std::int64_t{seconds} * kFps); }

    static std::map<std::int64_t, gpu::Image> s_pictures;
};

std::map<std::int64_t, gpu::Image> DemoGolden::s_pictures;

TEST_F(DemoGolden, TheTimelineReadsAsTheDemoRuns) {
    ASSERT_EQ(s_pictures.size(), std::size(kMoments));
    const gpu::Image& first = At(0);
    ASSERT_EQ(first.width, static_cast<std::uint32_t>(kWidth));
    for (std::size_t at = 0; at < first.pixels.size(); at += 4) {
        ASSERT_EQ(first.pixels[at] | first.pixels[at + 1] | first.pixels[at + 2], 0) << "pixel " << at / 4;
    }
    const auto brightness = [](const gpu::Image& picture) {
        const auto mean = MeanColour(picture);
        return mean[0] + mean[1] + mean[2];
    };
    // Half faded in is darker than the full picture, and not black.
    EXPECT_GT(brightness(At(3)), 1.0);
    EXPECT_LT(brightness(At(3)), 0.8 * brightness(At(10)));
    // The red planet fills the middle at 10 s.
    gpu::Image middle{kWidth / 4, kHeight / 4, {}};
    for (int y = 3 * kHeight / 8; y < 5 * kHeight / 8; ++y) {
        for (int x = 3 * kWidth / 8; x < 5 * kWidth / 8; ++x) {
            const auto* p = &At(10).pixels[(static_cast<std::size_t>(y) * kWidth + x) * 4];
            middle.pixels.insert(middle.pixels.end(), p, p + 4);
        }
    }
    const auto planet = MeanColour(middle);
    EXPECT_GT(planet[0], 1.5 * planet[2]) << "red " << planet[0] << ", blue " << planet[2];
    EXPECT_GT(planet[0], 40.0);
    // Fading out: darker than the full picture before it.
    EXPECT_LT(brightness(At(55)), 0.6 * brightness(At(46)));
}

TEST_F(DemoGolden, KeyMomentsMatchTheirReferences) {
    const bool update = std::getenv("DEMO_UPDATE_GOLDEN") != nullptr;
    const fs::path references = SourceDirectory() / "tests" / "capture" / "golden";
    const capture_test::Tolerance tolerance{1.5, 24.0};
    for (const Moment& moment : kMoments) {
        const fs::path reference = references / ReferenceName(moment.seconds);
        const gpu::Image& picture = At(moment.seconds);
        std::string error;
        if (update) {
            fs::create_directories(references);
            EXPECT_TRUE(capture::WritePng(reference, picture, capture::PngCompression::Small, &error))
                << error;
            continue;
        }
        gpu::Image expected;
        ASSERT_TRUE(capture::ReadPng(reference, &expected)) << "no reference " << reference;
        ASSERT_EQ(expected.width, picture.width);
        ASSERT_EQ(expected.height, picture.height);
        const std::string off = Exceeds(Compare(picture, expected, 4), tolerance);
        EXPECT_TRUE(off.empty()) << moment.seconds << " s (" << moment.what << "): " << off
                                 << "see build/preview/capture/" << ReferenceName(moment.seconds);
    }
}

} // namespace
