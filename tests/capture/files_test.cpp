/*
 * Writes PNG and WAV files and reads them back, tries output places that can and cannot be
 * written, and checks the text that shows progress. The file tests each work in a
 * ScopedWorkingDirectory, so bare names such as picture.png stay out of the source tree. Failures
 * are judged by the returned bool, by the message left in the error string and by what remains on
 * disk. The progress tests first check the formatting functions with fixed numbers, then drive a
 * ProgressMeter that prints into memory.
 */
#include "image_png.h"
#include "png_sinks.h"
#include "progress_meter.h"
#include "support/temp_dir.h"
#include "wav_file.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_support::ScopedWorkingDirectory;

// Red depends only on the column and green only on the row, so a flipped, shifted or
// channel-swapped picture differs from the original. At 37 x 21 neither wraps: red ends at 36 * 7
// = 252, green at 20 * 5 = 100.
gpu::Image Gradient(std::uint32_t width, std::uint32_t height) {
    gpu::Image image{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint8_t* p = &image.pixels[(std::size_t{y} * width + x) * 4];
            p[0] = static_cast<std::uint8_t>(x * 7);
            p[1] = static_cast<std::uint8_t>(y * 5);
            p[2] = static_cast<std::uint8_t>(x ^ y);
            p[3] = static_cast<std::uint8_t>(x + y); // dropped: what the window shows has no alpha
        }
    }
    return image;
}

// Unwritable directories mean nothing to root, which writes anywhere.
bool RunningAsRoot() {
    return geteuid() == 0;
}

TEST(PngFile, WritesTheColoursTopRowFirstAndOpaque) {
    ScopedWorkingDirectory directory;
    const gpu::Image image = Gradient(37, 21);
    for (png_file::Compression compression :
         {png_file::Compression::Fast, png_file::Compression::Small}) {
        std::string error;
        ASSERT_TRUE(png_file::WriteImage("picture.png", image, compression, &error)) << error;
        gpu::Image read;
        ASSERT_TRUE(png_file::ReadImage("picture.png", &read));
        ASSERT_EQ(read.width, 37u);
        ASSERT_EQ(read.height, 21u);
        for (std::size_t i = 0; i < image.pixels.size(); ++i) {
            // Every fourth byte is alpha. It goes in as x + y, at most 56 here, and must come back
            // as 255.
            ASSERT_EQ(read.pixels[i], i % 4 == 3 ? 255 : image.pixels[i]) << "byte " << i;
        }
        EXPECT_FALSE(fs::exists("picture.png.part"));
    }
}

TEST(PngFile, ReportsWhatWentWrongAndLeavesNoTornFile) {
    ScopedWorkingDirectory directory;
    std::string error;
    EXPECT_FALSE(
        png_file::WriteImage("missing/picture.png", Gradient(4, 4), png_file::Compression::Fast, &error));
    // The message needs both parts: which file failed and the system's reason.
    EXPECT_NE(error.find("missing/picture.png"), std::string::npos) << error;
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;

    error.clear();
    EXPECT_FALSE(png_file::WriteImage("empty.png", gpu::Image{}, png_file::Compression::Fast, &error));
    EXPECT_FALSE(fs::exists("empty.png"));
    EXPECT_FALSE(fs::exists("empty.png.part"));

    // A picture whose name is taken by a directory cannot be renamed into place.
    fs::create_directory("taken.png");
    fs::create_directory("taken.png/inside");
    // Cleared so that the check for a message below cannot pass on an older one.
    error.clear();
    EXPECT_FALSE(png_file::WriteImage("taken.png", Gradient(4, 4), png_file::Compression::Fast, &error));
    EXPECT_FALSE(fs::exists("taken.png.part"));
    EXPECT_FALSE(error.empty());

    gpu::Image read;
    EXPECT_FALSE(png_file::ReadImage("nothing.png", &read));
    // The unnamed stream closes at the end of this statement, so the text is on disk before
    // ReadImage opens the file.
    std::ofstream("not.png") << "not a picture";
    EXPECT_FALSE(png_file::ReadImage("not.png", &read));
}

TEST(WavFile, HeaderMatchesTheSamplesAfterEveryClose) {
    ScopedWorkingDirectory directory;
    std::vector<std::int16_t> samples;
    for (int i = 0; i < 2 * 1000; ++i) {
        // Covers both signs and wraps around once: i = 1696 gives 32752, while i = 1697 gives
        // 32789, which is stored as -32747.
        samples.push_back(static_cast<std::int16_t>(i * 37 - 30000));
    }
    capture::WavWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Open("sound.wav", 44100, 2, &error)) << error;
    // Counts here are values, not sample frames: 600 and then 1400 values make 300 + 700 = 1000
    // stereo sample frames.
    ASSERT_TRUE(writer.Append(std::span(samples).first(600), &error));
    ASSERT_TRUE(writer.Append(std::span(samples).subspan(600), &error));
    EXPECT_EQ(writer.SampleFrames(), 1000u);
    ASSERT_TRUE(writer.Close(&error)) << error;
    // A 44-byte header, then 1000 sample frames of two channels with two bytes each.
    EXPECT_EQ(fs::file_size("sound.wav"), 44u + 4000u);

    capture::WavContents read;
    ASSERT_TRUE(capture::ReadWav("sound.wav", &read));
    EXPECT_EQ(read.sampleRate, 44100u);
    EXPECT_EQ(read.channels, 2u);
    EXPECT_EQ(read.samples, samples);

    // Nothing appended: a valid, silent file.
    ASSERT_TRUE(writer.Open("empty.wav", 48000, 2, &error));
    ASSERT_TRUE(writer.Close(&error));
    ASSERT_TRUE(capture::ReadWav("empty.wav", &read));
    EXPECT_EQ(read.sampleRate, 48000u);
    EXPECT_TRUE(read.samples.empty());

    EXPECT_FALSE(writer.Open("missing/sound.wav", 44100, 2, &error));
    EXPECT_NE(error.find("missing/sound.wav"), std::string::npos);
    // After the failed Open the writer has no file, so Append must report failure rather than drop
    // the samples silently.
    EXPECT_FALSE(writer.Append(samples, &error));
}

TEST(OutputChecks, TellWritableFromUnwritablePlaces) {
    ScopedWorkingDirectory directory;
    std::string error;
    EXPECT_TRUE(capture::CheckWritableFile("video.mp4", &error)) << error;
    EXPECT_TRUE(capture::PrepareDirectory("frames/deeper", &error)) << error;
    EXPECT_TRUE(fs::is_directory("frames/deeper"));
    // A directory that already exists is accepted, so a second capture can use the same one.
    EXPECT_TRUE(capture::PrepareDirectory("frames/deeper", &error)) << error;

    // A missing parent is an error for a file, whereas PrepareDirectory above created both missing
    // levels.
    EXPECT_FALSE(capture::CheckWritableFile("nowhere/video.mp4", &error));
    EXPECT_NE(error.find("no directory nowhere"), std::string::npos) << error;
    EXPECT_FALSE(capture::CheckWritableFile("frames", &error));
    EXPECT_NE(error.find("is a directory"), std::string::npos) << error;
    std::ofstream("plain") << "x";
    EXPECT_FALSE(capture::PrepareDirectory("plain", &error));
    EXPECT_FALSE(capture::PrepareDirectory("plain/below", &error));

    if (!RunningAsRoot()) {
        fs::create_directory("locked");
        // Without the write bit the directory can be listed and entered, but nothing can be
        // created in it.
        fs::permissions("locked", fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(capture::CheckWritableFile("locked/video.mp4", &error));
        EXPECT_NE(error.find("Permission denied"), std::string::npos) << error;
        EXPECT_FALSE(capture::PrepareDirectory("locked", &error));
        EXPECT_FALSE(capture::PrepareDirectory("locked/frames", &error));
        // Write access is given back so that nothing inside could hinder removing the directory.
        fs::permissions("locked", fs::perms::owner_all);
    }
}

TEST(Progress, ShowsDoneRateAndTimeLeft) {
    struct Case {
        double seconds;
        const char* shown;
    };
    for (const Case& c : {Case{0, "0:00"}, Case{0.4, "0:00"}, Case{59.6, "1:00"}, Case{61, "1:01"},
                          Case{3599, "59:59"}, Case{3723, "1:02:03"}, Case{-5, "0:00"}}) {
        // Rounds to the nearest second before splitting, so 59.6 carries over to 1:00 and not
        // 0:60. Hours appear only when needed, and negative times show as 0:00.
        EXPECT_EQ(capture::FormatDuration(c.seconds), c.shown) << c.seconds;
    }
    // 900 frames in 30 s are 30 frames/s, so the 2700 left take 90 s; a quarter of 20 cells is 5.
    EXPECT_EQ(capture::ProgressBarLine(900, 3600, 30.0, 20),
              "[#####...............] 25%  900/3600 frames  30.0 frames/s  1:30 left");
    // With nothing done there is no rate to divide by, so the time left is dashes.
    EXPECT_EQ(capture::ProgressBarLine(0, 3600, 0.0, 4),
              "[....] 0%  0/3600 frames  0.0 frames/s  --:-- left");
    EXPECT_EQ(capture::ProgressBarLine(3600, 3600, 120.0, 4),
              "[####] 100%  3600/3600 frames  30.0 frames/s  0:00 left");
    EXPECT_EQ(capture::ProgressTextLine(1800, 3600, 90.0),
              "demo-capture: 1800 of 3600 frames (50%), 20.0 frames/s, 1:30 left");
}

TEST(Progress, TerminalGetsABarInPlaceOtherStreamsGetOccasionalLines) {
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* stream = open_memstream(&text, &size);
    {
        capture::ProgressMeter meter(stream, false, 100);
        for (int done = 1; done <= 100; ++done) {
            meter.Update(done, done * 0.2); // 20 s in all: a line every 5 s and one at the end
        }
        meter.End();
    }
    // Closing the stream brings text and size up to date, so both are read only afterwards. The
    // buffer belongs to the caller and is released with free.
    std::fclose(stream);
    const std::string lines(text, size);
    std::free(text);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 4) << lines; // at 5, 10 and 15 s, and at the end
    EXPECT_EQ(lines.find('\r'), std::string::npos);
    EXPECT_NE(lines.find("100 of 100 frames (100%)"), std::string::npos) << lines;

    stream = open_memstream(&text, &size);
    {
        capture::ProgressMeter meter(stream, true, 100);
        for (int done = 1; done <= 100; ++done) {
            meter.Update(done, done * 0.01); // 1 s in all: about ten redraws
        }
        meter.End();
    }
    std::fclose(stream);
    const std::string bar(text, size);
    std::free(text);
    EXPECT_EQ(bar.find('\n'), std::string::npos);
    const auto redraws = std::count(bar.begin(), bar.end(), '\r');
    EXPECT_GE(redraws, 10);
    // The range leaves room for the last redraw and for the wipe, which starts with a carriage
    // return too.
    EXPECT_LE(redraws, 13);
    EXPECT_NE(bar.find("100/100 frames"), std::string::npos);
    EXPECT_EQ(bar.substr(bar.size() - 4), "\r\x1b[K"); // the bar is wiped at the end
}

} // namespace
