/*
 * Checks how encoders are chosen, which arguments ffmpeg is given, and what an FfmpegSink makes of
 * a capture. The encoder tests work on text alone. The sink tests send SyntheticSource frames
 * through RunCapture into ffmpeg and examine the resulting video with ProbeStreams and
 * DecodePicture, or put a shell script in ffmpeg's place to provoke failures. The sink tests need
 * a ScopedWorkingDirectory first, since the videos and the script are written under relative
 * names.
 */
#include "capture_run.h"
#include "child_process.h"
#include "ffmpeg_sink.h"
#include "support/temp_dir.h"
#include "synthetic_source.h"
#include "video_probe.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace {

namespace fs = std::filesystem;
using capture::CaptureOutcome;
using capture_test::StreamOf;
using capture_test::SyntheticSource;
using testing_support::ScopedWorkingDirectory;

fs::path Ffmpeg() {
    // When the search finds nothing the bare name is returned, so a missing ffmpeg shows as a
    // failed capture with the sink's own message.
    const auto found = capture::FindOnPath("ffmpeg");
    return found ? *found : fs::path("ffmpeg");
}

double Number(const capture_test::StreamFacts& facts, const std::string& key) {
    const auto found = facts.find(key);
    // -1 marks a missing fact. It cannot pass for a real duration, so the comparison fails instead
    // of at() throwing.
    return found == facts.end() ? -1.0 : std::atof(found->second.c_str());
}

// A script standing in for ffmpeg: lists the encoders it is asked for, then does what `body` says.
fs::path FakeFfmpeg(const std::string& body) {
    // Made absolute so that the path can be run without a search. A second call in the same
    // directory overwrites the first script.
    const fs::path path = fs::absolute("fake-ffmpeg");
    std::ofstream script(path);
    // The encoder list must be answered before the body runs; otherwise the sink would stop at
    // choosing encoders and the failure under test would never be reached.
    script << "#!/bin/sh\n"
              "if [ \"$2\" = -encoders ]; then\n"
              "  echo ' V....D libx264 H.264'\n"
              "  echo ' A..... aac AAC'\n"
              "  exit 0\n"
              "fi\n"
           << body << "\n";
    // Closed before use: buffered text must reach the disk, and Linux refuses to execute a file
    // that is still open for writing.
    script.close();
    fs::permissions(path, fs::perms::owner_all);
    return path;
}

TEST(Encoders, PreferH264AndAacAndFallBackToWhatIsOffered) {
    struct Case {
        const char* list;
        const char* chosen; // empty: nothing usable
    };
    // A usable choice needs one picture encoder and one sound encoder. Names have to match as a
    // whole, so libx264rgb does not count as libx264, and the legend line "V..... = Video" is not
    // an encoder.
    const Case cases[] = {
        {"Encoders:\n V..... = Video\n ------\n V....D libx264  libx264 H.264\n V.S... mpeg4  MPEG-4\n "
         "A..... aac  AAC\n",
         "H.264 (libx264) + AAC"},
        {" V.S... mpeg4  MPEG-4 part 2\n A..... aac  AAC\n", "MPEG-4 part 2 + AAC"},
        {" V....D libx264  H.264\n A....D libmp3lame  MP3\n", "H.264 (libx264) + MP3"},
        {" V....D libx264rgb  H.264 RGB\n A..... aac  AAC\n", ""},
        {" V....D libx264  H.264\n", ""},
        {" A..... aac  AAC\n", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        const auto choice = capture::ChooseEncoders(c.list);
        if (*c.chosen == '\0') {
            EXPECT_FALSE(choice.has_value()) << c.list;
        } else {
            ASSERT_TRUE(choice.has_value()) << c.list;
            EXPECT_EQ(choice->description, c.chosen);
        }
    }
}

TEST(Encoders, FeedPicturesAndSoundAsTheyAre) {
    const auto choice = capture::ChooseEncoders(" V....D libx264 x\n A..... aac y\n");
    ASSERT_TRUE(choice);
    const auto arguments = capture::FfmpegArguments("out.mp4", {640, 360, 30, 44100}, *choice);
    const std::string line = [&] {
        std::string joined;
        for (const std::string& argument : arguments) {
            // A space follows every argument, the last included, so an expected text ending in a
            // space matches whole arguments: "-ac 2 " would not be found in "-ac 22 ".
            joined += argument + ' ';
        }
        return joined;
    }();
    // Pictures and sound arrive on two separate pipes, 0 and 3, and each format must stand before
    // its own input. Each text is searched for separately, so the order between texts is not
    // checked.
    for (const char* expected : {"-f rawvideo -pix_fmt rgb0 -video_size 640x360 -framerate 30 ", "-i pipe:0 ",
                                 "-f s16le -ar 44100 -ac 2 ", "-i pipe:3 ", "-c:v libx264 ",
                                 "-pix_fmt yuv420p ", "-c:a aac ", "-movflags +faststart ", "-y out.mp4 "}) {
        EXPECT_NE(line.find(expected), std::string::npos) << expected << " in " << line;
    }
    // The faststart flag belongs to MP4 output and must be absent for another container.
    const auto mkv = capture::FfmpegArguments("out.mkv", {640, 360, 30, 44100}, *choice);
    EXPECT_EQ(std::find(mkv.begin(), mkv.end(), "-movflags"), mkv.end());
}

TEST(FfmpegSink, MakesAVideoOfEveryFrameWithItsSound) {
    ScopedWorkingDirectory directory;
    SyntheticSource source(160, 90);
    capture::FfmpegSink sink(Ffmpeg(), "clip.mp4", {160, 90, 30, 44100});
    // Frames 15 to 59 are 45 pictures, which last 1.5 s at 30 frames/s. The rate given here and
    // the one given to the sink must agree, or sound and pictures would differ in length.
    const capture::CaptureResult result = capture::RunCapture(source, sink, {15, 60}, 30, {});
    ASSERT_EQ(result.outcome, CaptureOutcome::Done) << result.error;
    EXPECT_GT(result.times.encoding, 0.0);

    const auto streams = capture_test::ProbeStreams("clip.mp4");
    ASSERT_EQ(streams.size(), 2u);
    const auto video = StreamOf(streams, "video");
    const auto audio = StreamOf(streams, "audio");
    EXPECT_EQ(video.at("codec_name"), "h264");
    EXPECT_EQ(video.at("width"), "160");
    EXPECT_EQ(video.at("height"), "90");
    EXPECT_EQ(video.at("avg_frame_rate"), "30/1");
    EXPECT_EQ(video.at("nb_read_frames"), "45");
    EXPECT_NEAR(Number(video, "duration"), 1.5, 1e-6);
    EXPECT_EQ(audio.at("codec_name"), "aac");
    EXPECT_EQ(audio.at("sample_rate"), "44100");
    EXPECT_EQ(audio.at("channels"), "2");
    // AAC codes whole blocks of 1024 samples: the sound ends within one block of the pictures.
    EXPECT_NEAR(Number(audio, "duration"), 1.5, 1024.0 / 44100.0);

    // The pictures are in order and keep their colours through the video's colour conversion.
    for (int index : {0, 22, 44}) {
        // The index counts from the start of the clip, so 0, 22 and 44 are source frames 15, 37
        // and 59.
        const auto pixels = capture_test::DecodePicture("clip.mp4", index, 160, 90);
        ASSERT_FALSE(pixels.empty()) << index;
        // The byte offset of pixel (80, 45), the centre: (45 * 160 + 80) * 4 = 29120. Red is at
        // that byte and blue two further on.
        const std::size_t middle = (45 * 160 + 80) * 4;
        EXPECT_NEAR(pixels[middle], SyntheticSource::Red(15 + index), 4) << index;
        EXPECT_NEAR(pixels[middle + 2], 64, 4) << index;
    }
}

TEST(FfmpegSink, StoppedVideoIsCompleteUpToTheLastFrame) {
    ScopedWorkingDirectory directory;
    SyntheticSource source(64, 64);
    capture::FfmpegSink sink(Ffmpeg(), "stopped.mkv", {64, 64, 25, 44100});
    capture::CaptureControl control;
    // Tied to the source's own count, so exactly frames 0 to 19 are run and the video must hold
    // 20, with none lost in the pipe when it is closed early.
    control.stopRequested = [&] { return source.framesRun == 20; };
    const capture::CaptureResult result = capture::RunCapture(source, sink, {0, 250}, 25, control);
    ASSERT_EQ(result.outcome, CaptureOutcome::Interrupted) << result.error;
    const auto streams = capture_test::ProbeStreams("stopped.mkv");
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(StreamOf(streams, "video").at("nb_read_frames"), "20");
}

TEST(FfmpegSink, EncoderFailuresArriveWithWhatTheEncoderSaid) {
    ScopedWorkingDirectory directory;
    {
        // Fails at once, before reading anything.
        SyntheticSource source(64, 64);
        capture::FfmpegSink sink(FakeFfmpeg("echo 'out.mp4: No space left on device' >&2; exit 1"), "out.mp4",
                                 {64, 64, 30, 44100});
        const capture::CaptureResult result = capture::RunCapture(source, sink, {0, 300}, 30, {});
        EXPECT_EQ(result.outcome, CaptureOutcome::Failed);
        EXPECT_NE(result.error.find("No space left on device"), std::string::npos) << result.error;
        // A frame is 64 * 64 * 4 = 16384 bytes, so 300 of them are far more than a pipe holds by
        // default; the dead encoder has to be noticed on the way.
        EXPECT_LT(source.framesRun, 300);
    }
    {
        // Reads a little, then ends "successfully" without reading the rest.
        SyntheticSource source(64, 64);
        // 1000 bytes are less than one frame, and the exit status is 0, so the failure can be
        // recognised only from the input left unread.
        capture::FfmpegSink sink(FakeFfmpeg("head -c 1000 >/dev/null; exit 0"), "out.mp4",
                                 {64, 64, 30, 44100});
        const capture::CaptureResult result = capture::RunCapture(source, sink, {0, 300}, 30, {});
        EXPECT_EQ(result.outcome, CaptureOutcome::Failed);
        EXPECT_NE(result.error.find("ffmpeg stopped reading"), std::string::npos) << result.error;
    }
    {
        SyntheticSource source(64, 64);
        // FakeFfmpeg is called here just for its directory; the path names a program that does not
        // exist there.
        capture::FfmpegSink sink(FakeFfmpeg("exit 0").parent_path() / "no-such-ffmpeg", "out.mp4",
                                 {64, 64, 30, 44100});
        const capture::CaptureResult result = capture::RunCapture(source, sink, {0, 3}, 30, {});
        EXPECT_EQ(result.outcome, CaptureOutcome::Failed);
        EXPECT_NE(result.error.find("does not run"), std::string::npos) << result.error;
        // An encoder that cannot be started must be reported before the source runs its first
        // frame.
        EXPECT_EQ(source.framesRun, 0);
    }
}

} // namespace
