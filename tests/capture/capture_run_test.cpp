/*
 * Captures frame ranges from a synthetic source into sequence and snapshot sinks, then reads the
 * PNG and WAV files back from disk. The source derives its red value from the frame number and its
 * samples from the sample number, so a file's contents show which moment it holds. Ranges are
 * half-open and the source is run from frame 0, so the frames run and the frames written are
 * counted separately. Completed, interrupted and failed captures are covered, the failed ones by
 * their outcome and error text as well.
 */
#include "capture_run.h"
#include "frame_timing.h"
#include "image_png.h"
#include "png_sinks.h"
#include "support/temp_dir.h"
#include "synthetic_source.h"
#include "wav_file.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using capture::CaptureOutcome;
using capture::FrameRange;
using capture_test::SyntheticSource;
using testing_support::ScopedWorkingDirectory;

// Must equal the 44100 given to the sequence sinks, since the expected music is cut at this rate.
constexpr std::int64_t kRate = 44100;

// The counter music from sample frame `first` up to `end`.
std::vector<std::int16_t> Music(std::int64_t first, std::int64_t end) {
    std::vector<std::int16_t> samples;
    for (std::int64_t n = first; n < end; ++n) {
        samples.push_back(SyntheticSource::Left(n));
        samples.push_back(SyntheticSource::Right(n));
    }
    return samples;
}

// Every written frame is whole and shows the frame it claims to be.
void ExpectSequence(const fs::path& directory, std::int64_t firstFrame, std::int64_t count) {
    // File names count from 0 wherever the range starts: for a range starting at 5, file 0 must
    // show frame 5.
    for (std::int64_t i = 0; i < count; ++i) {
        gpu::Image picture;
        ASSERT_TRUE(png_file::ReadImage(directory / capture::FrameFileName(i), &picture)) << i;
        EXPECT_EQ(picture.pixels[0], SyntheticSource::Red(firstFrame + i)) << i;
        // The first channel of the last pixel, four bytes from the end; together with the first
        // pixel it catches a picture filled only in part.
        EXPECT_EQ(picture.pixels[picture.pixels.size() - 4], SyntheticSource::Red(firstFrame + i)) << i;
    }
    // The name just past the last one must be free, which shows that no extra frame was written.
    EXPECT_FALSE(fs::exists(directory / capture::FrameFileName(count)));
    for (const auto& entry : fs::directory_iterator(directory)) {
        EXPECT_NE(entry.path().extension(), ".part") << entry.path();
    }
}

TEST(CaptureRun, WritesTheRangeWithExactlyItsMusic) {
    ScopedWorkingDirectory directory;
    struct Case {
        int fps;
        FrameRange range;
        unsigned workers;
    };
    // Compressed on worker threads, and on the capturing thread.
    for (const Case& c :
         {Case{24, {5, 17}, 2}, Case{60, {0, 30}, 3}, Case{7, {3, 4}, 1}, Case{30, {2, 40}, 0}}) {
        SyntheticSource source(48, 27);
        // The directory is named by the rate alone, so each case needs its own fps; a repeated one
        // would share files with the earlier case.
        const fs::path out = "seq" + std::to_string(c.fps);
        capture::SequenceSink sink(out, 44100, c.workers);
        std::vector<capture::Microseconds> times;
        const capture::CaptureResult result = capture::RunCapture(source, sink, c.range, c.fps, {});
        ASSERT_EQ(result.outcome, CaptureOutcome::Done) << result.error;
        // Every frame from the first on is run, with the clock exactly at its time.
        EXPECT_EQ(source.framesRun, c.range.end);
        EXPECT_EQ(source.lastTime, capture::FrameTime(c.range.end - 1, c.fps));
        EXPECT_EQ(result.times.framesRun, c.range.end);
        EXPECT_EQ(result.times.framesWritten, c.range.Count());
        ExpectSequence(out, c.range.first, c.range.Count());

        capture::WavContents sound;
        // The sink is still alive here, so the sound file has to be complete by the time
        // RunCapture returns, not when the sink is destroyed.
        ASSERT_TRUE(capture::ReadWav(out / capture::kSequenceAudioName, &sound));
        EXPECT_EQ(sound.sampleRate, 44100u);
        EXPECT_EQ(sound.channels, 2u);
        EXPECT_EQ(sound.samples, Music(capture::FirstSampleOf(c.range.first, c.fps, kRate),
                                       capture::FirstSampleOf(c.range.end, c.fps, kRate)))
            << c.fps;
    }
}

TEST(CaptureRun, StoppingLeavesWholeFramesAndTheirMusic) {
    ScopedWorkingDirectory directory;
    SyntheticSource source(32, 32);
    capture::SequenceSink sink("seq", 44100, 2);
    capture::CaptureControl control;
    int asked = 0;
    // The first 14 queries answer no and the 15th yes. With one query per frame, frames 0 to 13
    // run, and of those 10 to 13 are in the range, which gives the 4 written below.
    control.stopRequested = [&] { return ++asked > 14; };
    std::int64_t lastDone = 0;
    control.progress = [&](std::int64_t done, std::int64_t total, double) {
        // Progress counts the frames run, including those before the range, so it rises by one
        // from 1 and its total is the range's end, 100, not the 90 frames to be written.
        EXPECT_EQ(done, lastDone + 1);
        EXPECT_EQ(total, 100);
        lastDone = done;
    };
    const capture::CaptureResult result = capture::RunCapture(source, sink, {10, 100}, 30, control);
    EXPECT_EQ(result.outcome, CaptureOutcome::Interrupted);
    EXPECT_EQ(result.times.framesRun, 14);
    EXPECT_EQ(result.times.framesWritten, 4);
    EXPECT_EQ(lastDone, 14);
    ExpectSequence("seq", 10, 4);
    capture::WavContents sound;
    ASSERT_TRUE(capture::ReadWav("seq/audio.wav", &sound));
    // At 30 fps a frame lasts 1470 samples, so the music runs from sample 14700 up to 20580: it
    // ends with the last written frame, not with the range asked for.
    EXPECT_EQ(sound.samples,
              Music(capture::FirstSampleOf(10, 30, kRate), capture::FirstSampleOf(14, 30, kRate)));
}

TEST(CaptureRun, FailuresEndTheCaptureWithTheirReason) {
    ScopedWorkingDirectory directory;
    {
        SyntheticSource source(32, 32);
        source.failAt = 7;
        capture::SequenceSink sink("demo-failed", 44100, 1);
        const capture::CaptureResult result = capture::RunCapture(source, sink, {2, 20}, 60, {});
        EXPECT_EQ(result.outcome, CaptureOutcome::Failed);
        EXPECT_EQ(result.error, "the stand-in demo failed");
        // Frames 2 to 6 come before the failure at 7, so five whole pictures must remain.
        ExpectSequence("demo-failed", 2, 5);
    }
    {
        // Frame 3's name is taken by a directory that is not empty: it cannot be written.
        fs::create_directories("blocked/frame_00003.png/inside");
        SyntheticSource source(32, 32);
        capture::SequenceSink sink("blocked", 44100, 2);
        const capture::CaptureResult result = capture::RunCapture(source, sink, {0, 40}, 60, {});
        EXPECT_EQ(result.outcome, CaptureOutcome::Failed);
        EXPECT_NE(result.error.find("frame_00003.png"), std::string::npos) << result.error;
        // Only an upper bound is checked here, not how many frames were written by the time the
        // failure ended the capture.
        EXPECT_LT(result.times.framesWritten, 40);
    }
    {
        SyntheticSource source(32, 32);
        // The temporary stream closes at the end of this statement, leaving a regular file where
        // the sink's path needs a directory.
        std::ofstream("file") << "x";
        capture::SequenceSink sink("file/frames", 44100, 2);
        const capture::CaptureResult result = capture::RunCapture(source, sink, {0, 4}, 60, {});
        EXPECT_EQ(result.outcome, CaptureOutcome::Failed);
        EXPECT_NE(result.error.find("file/frames"), std::string::npos) << result.error;
        EXPECT_EQ(source.framesRun, 0); // refused before the demo runs a frame
    }
}

TEST(CaptureRun, SnapshotIsTheOneFrameAsked) {
    ScopedWorkingDirectory directory;
    SyntheticSource source(40, 30);
    capture::SnapshotSink sink("shot.png");
    const capture::CaptureResult result = capture::RunCapture(source, sink, {42, 43}, 60, {});
    ASSERT_EQ(result.outcome, CaptureOutcome::Done) << result.error;
    gpu::Image picture;
    ASSERT_TRUE(png_file::ReadImage("shot.png", &picture));
    EXPECT_EQ(picture.width, 40u);
    // Red of frame 42 shows that the picture is the range's own frame and not one of those run
    // before it.
    EXPECT_EQ(picture.pixels[0], SyntheticSource::Red(42));

    // Nothing here creates the folder "missing", so the snapshot cannot be written and the error
    // has to name its path.
    capture::SnapshotSink nowhere("missing/shot.png");
    const capture::CaptureResult refused = capture::RunCapture(source, nowhere, {42, 43}, 60, {});
    EXPECT_EQ(refused.outcome, CaptureOutcome::Failed);
    EXPECT_NE(refused.error.find("missing/shot.png"), std::string::npos) << refused.error;
}

} // namespace
