// The real demo, captured: its clock steps exactly, its music comes out sample for sample, and the
// program makes playable videos and survives Ctrl-C.
#include "capture_run.h"
#include "child_process.h"
#include "decoded_music.h"
#include "frame_timing.h"
#include "headless_demo.h"
#include "image_png.h"
#include "png_sinks.h"
#include "program_runner.h"
#include "support/temp_dir.h"
#include "video_probe.h"
#include "wav_file.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using capture::CaptureOutcome;
using capture_test::BuildDirectory;
using capture_test::DecodedMusic;
using capture_test::Slice;
using capture_test::SourceDirectory;
using testing_support::ScopedWorkingDirectory;

// Frames we do not look at are not read back.
class CountingSink final : public capture::FrameSink {
public:
    bool Begin(std::string*) override { return true; }
    gpu::Image AcquirePicture() override { return {}; }
    // Joins the sound of successive frames as they arrive, so a sample lost or repeated between
    // two frames shifts all that follows and shows in the comparison.
    bool Write(std::int64_t, gpu::Image, std::span<const std::int16_t> audio, std::string*) override {
        sound.insert(sound.end(), audio.begin(), audio.end());
        return true;
    }
    bool Finish(std::string*) override { return true; }
    double EncodingSeconds() const override { return 0.0; }
    std::vector<std::int16_t> sound;
};

// The frames run in order from 0 on one demo, because its clock is a sum of steps: at 60 frames/s
// frame 240 must read 4 s.
TEST(DemoCapture, TheClockStepsExactlyOneFramePerFrame) {
    capture::HeadlessDemo demo;
    std::string error;
    ASSERT_TRUE(demo.Start({64, 36, false}, &error)) << error;
    for (int fps : {60}) {
        for (std::int64_t frame = 0; frame <= 240; ++frame) {
            ASSERT_TRUE(demo.RunFrame(frame, capture::FrameTime(frame, fps), &error)) << error;
            // Summed frame by frame in whole microseconds, as the demo's clock counts: no drift.
            ASSERT_NEAR(demo.DemoTime(), static_cast<double>(capture::FrameTime(frame, fps)) * 1e-6, 1e-9)
                << frame;
        }
    }
}

TEST(DemoCapture, TheSoundOfARangeIsTheDecodedMusicOfThatRange) {
    const std::vector<std::int16_t> music = DecodedMusic();
    // Empty means the MP3 could not be opened or gave no samples; stop here, since Slice would
    // reach past the end.
    ASSERT_FALSE(music.empty());
    constexpr std::int64_t kRate = 44100;
    struct Case {
        int fps;
        // The end is exclusive: {721, 722} is frame 721 alone.
        capture::FrameRange frames;
    };
    // From the start; a range in the middle at a rate that does not divide 44100; one frame.
    for (const Case& c : {Case{60, {0, 45}}, Case{24, {200, 260}}, Case{60, {721, 722}}}) {
        capture::HeadlessDemo demo;
        std::string error;
        ASSERT_TRUE(demo.Start({32, 18, false}, &error)) << error;
        CountingSink sink;
        const capture::CaptureResult result = capture::RunCapture(demo, sink, c.frames, c.fps, {});
        ASSERT_EQ(result.outcome, CaptureOutcome::Done) << result.error;
        // At 24 frames/s a frame lasts 1837.5 samples, so boundaries come from the frame number
        // and not from adding up a rounded length: frames 200 and 260 begin at samples 367500 and
        // 477750.
        const std::int64_t first = capture::FirstSampleOf(c.frames.first, c.fps, kRate);
        const std::int64_t end = capture::FirstSampleOf(c.frames.end, c.fps, kRate);
        // Two values per sample frame: 45 frames at 60 frames/s are 33075 sample frames, so 66150
        // values. A wrong count ends the test before the contents are compared.
        ASSERT_EQ(sink.sound.size(), static_cast<std::size_t>(2 * (end - first)));
        EXPECT_TRUE(sink.sound == Slice(music, first, end))
            << "frames " << c.frames.first << " to " << c.frames.end;
    }
}

TEST(DemoCapture, FramesAndTheirSoundGoToTheDirectory) {
    ScopedWorkingDirectory directory;
    // Half a second at 20 frames/s is 10 pictures, the demo's frames 50 to 59, in files numbered
    // from 0.
    const auto run = capture_test::RunCapture(
        {"--frames", "shots", "--size", "96x54", "--fps", "20", "--from", "2.5", "--to", "3"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_TRUE(run.out.empty());
    for (int i = 0; i < 10; ++i) {
        gpu::Image picture;
        ASSERT_TRUE(png_file::ReadImage(fs::path("shots") / capture::FrameFileName(i), &picture)) << i;
        EXPECT_EQ(picture.width, 96u);
        EXPECT_EQ(picture.height, 54u);
    }
    EXPECT_FALSE(fs::exists("shots/frame_00010.png"));
    capture::WavContents sound;
    ASSERT_TRUE(capture::ReadWav("shots/audio.wav", &sound));
    EXPECT_EQ(sound.sampleRate, 44100u);
    // 2.5 s and 3 s at 44100 samples/s are sample frames 110250 and 132300.
    EXPECT_TRUE(sound.samples == Slice(DecodedMusic(), 110250, 132300));
}

TEST(DemoCapture, ShortVideoHasItsFramesDurationAndStreams) {
    ScopedWorkingDirectory directory;
    const auto run = capture_test::RunCapture(
        {"--video", "clip.mp4", "--size", "320x180", "--fps", "30", "--from", "1", "--to", "3"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_NE(run.err.find("wrote clip.mp4: 60 frames at 30 frames/s, 1 s to 3 s"), std::string::npos)
        << run.err;
    const auto streams = capture_test::ProbeStreams("clip.mp4");
    ASSERT_EQ(streams.size(), 2u);
    const auto video = capture_test::StreamOf(streams, "video");
    const auto audio = capture_test::StreamOf(streams, "audio");
    EXPECT_EQ(video.at("codec_name"), "h264");
    EXPECT_EQ(video.at("width"), "320");
    EXPECT_EQ(video.at("height"), "180");
    EXPECT_EQ(video.at("avg_frame_rate"), "30/1");
    // ffprobe gets nb_read_frames by reading the frames, not from the header, so 60 means that two
    // seconds of pictures are really in the file.
    EXPECT_EQ(video.at("nb_read_frames"), "60");
    EXPECT_NEAR(std::atof(video.at("duration").c_str()), 2.0, 1e-6);
    EXPECT_EQ(audio.at("codec_name"), "aac");
    EXPECT_EQ(audio.at("sample_rate"), "44100");
    EXPECT_EQ(audio.at("channels"), "2");
    // AAC codes sound in blocks of 1024 samples, so the track may miss 2 s by up to one block,
    // about 0.023 s.
    EXPECT_NEAR(std::atof(audio.at("duration").c_str()), 2.0, 1024.0 / 44100.0);
}

TEST(DemoCapture, SnapshotIsThePictureOfThatMoment) {
    ScopedWorkingDirectory directory;
    const auto run =
        capture_test::RunCapture({"--snapshot", "10", "-o", "ten.png", "--size", "160x90", "--fps", "10"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_NE(run.err.find("wrote ten.png: the frame shown at 10 s"), std::string::npos) << run.err;
    gpu::Image picture;
    ASSERT_TRUE(png_file::ReadImage("ten.png", &picture));
    EXPECT_EQ(picture.width, 160u);

    // The same frame captured in a sequence is the same picture: one path through the demo.
    capture::HeadlessDemo demo;
    std::string error;
    ASSERT_TRUE(demo.Start({160, 90, false}, &error)) << error;
    capture::SequenceSink sink("seq", 44100, 1);
    // 10 s at 10 frames/s is frame 100, the only one in this range. Size and rate must match the
    // command above for the pixels to be equal.
    ASSERT_EQ(capture::RunCapture(demo, sink, {100, 101}, 10, {}).outcome, CaptureOutcome::Done);
    gpu::Image again;
    // Numbered from the start of the range, so the demo's frame 100 is file 00000.
    ASSERT_TRUE(png_file::ReadImage("seq/frame_00000.png", &again));
    EXPECT_TRUE(again.pixels == picture.pixels);
}

TEST(DemoCapture, OverlayIsDrawnOnRequestFromTheFilesOfTheWorkingDirectory) {
    ScopedWorkingDirectory directory;
    // The fresh directory holds no font yet, so --hud has to be refused and no picture left
    // behind.
    const auto refused = capture_test::RunCapture({"--snapshot", "1", "-o", "hud.png", "--hud"});
    EXPECT_EQ(refused.exitStatus, 1);
    EXPECT_NE(refused.err.find("--hud reads the overlay's font"), std::string::npos) << refused.err;
    EXPECT_FALSE(fs::exists("hud.png"));

    // What scripts/stage.sh puts in build/run.
    fs::create_directories("data");
    fs::create_directories("source");
    fs::create_directory_symlink(BuildDirectory() / "data" / "font", "data/font");
    fs::create_directory_symlink(SourceDirectory() / "source" / "HUD", "source/HUD");
    // The two runs differ only in --hud and the output name, so a pixel that differs comes from
    // the overlay.
    for (const char* option : {"--hud", ""}) {
        std::vector<std::string> arguments = {
            "--snapshot", "10", "-o", *option ? "hud.png" : "plain.png", "--size", "320x180", "--fps", "5"};
        if (*option) {
            arguments.push_back(option);
        }
        const auto run = capture_test::RunCapture(arguments);
        ASSERT_EQ(run.exitStatus, 0) << run.err;
    }
    gpu::Image hud;
    gpu::Image plain;
    ASSERT_TRUE(png_file::ReadImage("hud.png", &hud));
    ASSERT_TRUE(png_file::ReadImage("plain.png", &plain));
    // The frame counter in the top left corner.
    int changed = 0;
    for (std::uint32_t y = 0; y < 60; ++y) {
        for (std::uint32_t x = 0; x < 80; ++x) {
            const std::size_t at = (std::size_t{y} * 320 + x) * 4;
            // A pixel counts once, whether red, green or both differ; a change in blue alone is
            // not counted.
            changed += hud.pixels[at] != plain.pixels[at] || hud.pixels[at + 1] != plain.pixels[at + 1];
        }
    }
    EXPECT_GT(changed, 20);
}

TEST(DemoCapture, CtrlCStopsCleanlyAndLeavesReadableFiles) {
    ScopedWorkingDirectory directory;
    for (const std::string mode : {"--frames", "--video"}) {
        const std::string output = mode == "--frames" ? "stopped" : "stopped.mp4";
        capture::ChildProcess child;
        std::string error;
        ASSERT_TRUE(
            child.Start(capture_test::CaptureProgram(), {mode, output, "--size", "160x90"}, {}, true, &error))
            << error;
        // Let it write a little of the minute, then interrupt it as a terminal would.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        const auto written = [&] {
            if (mode == "--frames") {
                return fs::exists("stopped/frame_00030.png");
            }
            return fs::exists("stopped.mp4") && fs::file_size("stopped.mp4") > 0;
        };
        // Looks every 50 ms and gives up at the deadline, so a child that writes nothing fails the
        // test instead of hanging it.
        while (!written() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_TRUE(written()) << mode;
        if (mode == "--video") {
            // A file that has its first bytes may hold no picture yet; another second gives the
            // encoder time for the frames expected below.
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
        // A negative id signals the whole process group, as Ctrl-C in a terminal does, so
        // processes the capture started in that group get it too. The child must lead a group of
        // its own, or kill finds no such group and fails.
        ASSERT_EQ(::kill(-child.ProcessId(), SIGINT), 0);
        // 130 is 128 plus 2, the number of SIGINT: the status a shell reports for a program ended
        // by Ctrl-C.
        EXPECT_EQ(child.Wait(), 130) << mode;

        if (mode == "--frames") {
            int frames = 0;
            for (const auto& entry : fs::directory_iterator("stopped")) {
                // Pictures are written under a .part name and renamed when complete, so a leftover
                // .part is a picture cut short.
                EXPECT_NE(entry.path().extension(), ".part") << entry.path();
                if (entry.path().extension() == ".png") {
                    gpu::Image picture;
                    EXPECT_TRUE(png_file::ReadImage(entry.path(), &picture)) << entry.path();
                    ++frames;
                }
            }
            // frame_00030.png existed before the signal and numbers start at 0, hence at least 31
            // pictures. The whole minute would be 3600, which would mean the interrupt stopped
            // nothing.
            EXPECT_GE(frames, 31);
            EXPECT_LT(frames, 3600);
            capture::WavContents sound;
            ASSERT_TRUE(capture::ReadWav("stopped/audio.wav", &sound));
            // The sound must end with the last picture: at 735 sample frames per picture, 31
            // pictures go with 22785 sample frames, or 45570 values.
            EXPECT_EQ(static_cast<std::int64_t>(sound.samples.size()),
                      2 * capture::FirstSampleOf(frames, 60, 44100));
        } else {
            const auto streams = capture_test::ProbeStreams("stopped.mp4");
            ASSERT_EQ(streams.size(), 2u);
            const int frames =
                std::atoi(capture_test::StreamOf(streams, "video").at("nb_read_frames").c_str());
            EXPECT_GT(frames, 0);
            EXPECT_LT(frames, 3600);
        }
    }
}

} // namespace
