// The demo's own frames at key moments of its minute, compared with reference pictures made by this
// program on a software renderer. A different renderer draws edges and filters a little differently,
// so the comparison allows a small mean difference and differences confined to a few pixels; anything
// misplaced, missing, mistimed or wrongly coloured shows.
//
// After a deliberate change of the pictures, the references are made again with
//   DEMO_UPDATE_GOLDEN=1 ctest --test-dir build -R DemoGolden
// and looked at (build/preview/capture/ holds the same pictures) before they are committed.
#include "capture_run.h"
#include "frame_timing.h"
#include "headless_demo.h"
#include "image_compare.h"
#include "image_png.h"
#include "program_runner.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;
using capture_test::BuildDirectory;
using capture_test::Compare;
using capture_test::Exceeds;
using capture_test::MeanColour;
using capture_test::SourceDirectory;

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

struct Moment {
    capture::Microseconds time;
    const char* what;
};

constexpr capture::Microseconds Seconds(double seconds) {
    return static_cast<capture::Microseconds>(seconds * 1e6);
}

// The timeline: black before anything, fading in, the planet risen, a ship passing it, a ship close
// by, the view swung round to follow the ships, fading out.
constexpr Moment kMoments[] = {
    {Seconds(0), "black: the first frame, under the opaque overlay"},
    {Seconds(3), "fading in: the sky half dark"},
    {Seconds(10), "the planet risen into view"},
    {Seconds(28.5), "a ship passing the planet"},
    {Seconds(40), "a ship close by on the right"},
    {Seconds(47.5), "the view swung round to follow the ships"},
    {Seconds(55), "fading out"},
};

std::int64_t FrameOf(capture::Microseconds time) {
    return capture::FrameShownAt(time, kFps);
}

std::string ReferenceName(capture::Microseconds time) {
    return "demo_" + std::to_string(kWidth) + "x" + std::to_string(kHeight) + "_" +
           capture::FormatSeconds(time) + "s.png";
}

using Pictures = std::map<std::int64_t, gpu::Image>;

// One run of the demo from its first frame, keeping the frames of the moments; each is also written
// beside the build for a look, whatever the comparison says.
Pictures CaptureMoments() {
    std::set<std::int64_t> wanted;
    for (const Moment& moment : kMoments) {
        wanted.insert(FrameOf(moment.time));
    }
    KeepingSink sink(wanted);
    capture::HeadlessDemo demo;
    std::string error;
    EXPECT_TRUE(demo.Start({kWidth, kHeight, false}, &error)) << error;
    const capture::CaptureResult result =
        capture::RunCapture(demo, sink, {0, *wanted.rbegin() + 1}, kFps, {});
    EXPECT_EQ(result.outcome, capture::CaptureOutcome::Done) << result.error;
    const fs::path shown = BuildDirectory() / "preview" / "capture";
    fs::create_directories(shown);
    for (const auto& moment : kMoments) {
        if (const auto kept = sink.kept.find(FrameOf(moment.time)); kept != sink.kept.end()) {
            png_file::WriteImage(shown / ReferenceName(moment.time), kept->second, png_file::Compression::Fast,
                              &error);
        }
    }
    return std::move(sink.kept);
}

double Brightness(const gpu::Image& picture) {
    const auto mean = MeanColour(picture);
    return mean[0] + mean[1] + mean[2];
}

// The pictures tell the timeline whatever the references say, so a stale reference cannot hide it.
void ExpectTimeline(const Pictures& pictures) {
    const auto at = [&](double seconds) -> const gpu::Image& {
        return pictures.at(FrameOf(Seconds(seconds)));
    };
    const gpu::Image& first = at(0);
    ASSERT_EQ(first.width, static_cast<std::uint32_t>(kWidth));
    for (std::size_t pixel = 0; pixel < first.pixels.size(); pixel += 4) {
        ASSERT_EQ(first.pixels[pixel] | first.pixels[pixel + 1] | first.pixels[pixel + 2], 0)
            << "pixel " << pixel / 4;
    }
    // Half faded in is darker than the full picture, and not black.
    EXPECT_GT(Brightness(at(3)), 1.0);
    EXPECT_LT(Brightness(at(3)), 0.8 * Brightness(at(10)));
    // The red planet fills the middle at 10 s.
    gpu::Image middle{kWidth / 4, kHeight / 4, {}};
    for (int y = 3 * kHeight / 8; y < 5 * kHeight / 8; ++y) {
        for (int x = 3 * kWidth / 8; x < 5 * kWidth / 8; ++x) {
            const auto* p = &at(10).pixels[(static_cast<std::size_t>(y) * kWidth + x) * 4];
            middle.pixels.insert(middle.pixels.end(), p, p + 4);
        }
    }
    const auto planet = MeanColour(middle);
    EXPECT_GT(planet[0], 1.5 * planet[2]) << "red " << planet[0] << ", blue " << planet[2];
    EXPECT_GT(planet[0], 40.0);
    // Fading out: darker than the full picture before it.
    EXPECT_LT(Brightness(at(55)), 0.6 * Brightness(at(47.5)));
}

void ExpectReferences(const Pictures& pictures) {
    const bool update = std::getenv("DEMO_UPDATE_GOLDEN") != nullptr;
    const fs::path references = SourceDirectory() / "tests" / "capture" / "golden";
    const capture_test::Tolerance tolerance{1.5, 24.0};
    for (const Moment& moment : kMoments) {
        const fs::path reference = references / ReferenceName(moment.time);
        const gpu::Image& picture = pictures.at(FrameOf(moment.time));
        std::string error;
        if (update) {
            fs::create_directories(references);
            EXPECT_TRUE(png_file::WriteImage(reference, picture, png_file::Compression::Small, &error))
                << error;
            continue;
        }
        gpu::Image expected;
        ASSERT_TRUE(png_file::ReadImage(reference, &expected)) << "no reference " << reference;
        ASSERT_EQ(expected.width, picture.width);
        ASSERT_EQ(expected.height, picture.height);
        const std::string off = Exceeds(Compare(picture, expected, 4), tolerance);
        EXPECT_TRUE(off.empty()) << capture::FormatSeconds(moment.time) << " s (" << moment.what
                                 << "): " << off << "see build/preview/capture/"
                                 << ReferenceName(moment.time);
    }
}

// Both checks share one capture: CTest runs every test in a process of its own.
TEST(DemoGolden, KeyMomentsReadAsTheTimelineAndMatchTheirReferences) {
    const Pictures pictures = CaptureMoments();
    ASSERT_EQ(pictures.size(), std::size(kMoments));
    {
        SCOPED_TRACE("the timeline");
        ExpectTimeline(pictures);
    }
    {
        SCOPED_TRACE("the references");
        ExpectReferences(pictures);
    }
}

} // namespace
