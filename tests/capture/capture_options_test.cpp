/*
 * Feeds whole command lines to the capture tool's parser and compares the action, options and
 * error text that come back. A line is split at spaces and parsed; when the result is a run, its
 * options can also be turned into the range of frames to capture. Most expectations sit in tables
 * walked by a loop, so each check adds the command line to its message to show which case failed.
 */
#include "capture_options.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using capture::CaptureMode;
using capture::CommandLine;

// The words are views into the line, so its text must outlive them. Quotes mean nothing here, and
// two spaces in a row would give an empty word. An empty line gives no words at all, which is the
// case of a program started without arguments.
std::vector<std::string_view> Split(std::string_view line) {
    std::vector<std::string_view> words;
    while (!line.empty()) {
        const auto space = line.find(' ');
        words.push_back(line.substr(0, space));
        if (space == std::string_view::npos) {
            break;
        }
        line.remove_prefix(space + 1);
    }
    return words;
}

CommandLine Parse(std::string_view line) {
    return capture::ParseCommandLine(Split(line));
}

TEST(CaptureOptions, ReadsEachUse) {
    struct Case {
        const char* line;
        CaptureMode mode;
        const char* output;
        int width, height, fps;
        capture::Microseconds snapshot, from, to;
        bool hud;
    };
    // Whatever a line leaves out must show its default: 1280x720, 60 frames per second and the
    // range from 0 to 60 s. Times are in microseconds, so 12.5 becomes 12'500'000. The lines mix
    // both ways of giving a value, with a space and with an equals sign, and vary the order;
    // clip.MKV shows that the case of the ending does not matter.
    const Case cases[] = {
        {"--snapshot 12.5 -o shot.png", CaptureMode::Snapshot, "shot.png", 1280, 720, 60, 12'500'000, 0,
         60'000'000, false},
        {"-o shot.png --snapshot=3", CaptureMode::Snapshot, "shot.png", 1280, 720, 60, 3'000'000, 0,
         60'000'000, false},
        {"--snapshot 60 --output=a/b.png --size 1920x1080 --hud", CaptureMode::Snapshot, "a/b.png", 1920,
         1080, 60, 60'000'000, 0, 60'000'000, true},
        {"--frames out", CaptureMode::Frames, "out", 1280, 720, 60, 0, 0, 60'000'000, false},
        {"--frames=out --fps 24 --from 10 --to 12.5", CaptureMode::Frames, "out", 1280, 720, 24, 0,
         10'000'000, 12'500'000, false},
        {"--video demo.mp4", CaptureMode::Video, "demo.mp4", 1280, 720, 60, 0, 0, 60'000'000, false},
        {"--size=640x360 --video clip.MKV --fps=30 --to 1", CaptureMode::Video, "clip.MKV", 640, 360, 30, 0,
         0, 1'000'000, false},
    };
    for (const Case& c : cases) {
        const CommandLine parsed = Parse(c.line);
        // Stops the test at the first line that is refused, since the options are only worth
        // comparing for a run.
        ASSERT_EQ(parsed.action, CommandLine::Action::Run) << c.line << ": " << parsed.error;
        EXPECT_EQ(parsed.options.mode, c.mode) << c.line;
        EXPECT_EQ(parsed.options.output, c.output) << c.line;
        EXPECT_EQ(parsed.options.width, c.width) << c.line;
        EXPECT_EQ(parsed.options.height, c.height) << c.line;
        EXPECT_EQ(parsed.options.fps, c.fps) << c.line;
        EXPECT_EQ(parsed.options.snapshotTime, c.snapshot) << c.line;
        EXPECT_EQ(parsed.options.from, c.from) << c.line;
        EXPECT_EQ(parsed.options.to, c.to) << c.line;
        EXPECT_EQ(parsed.options.hud, c.hud) << c.line;
    }
}

TEST(CaptureOptions, HelpAndVersionWinOverEverythingElse) {
    EXPECT_EQ(Parse("--help").action, CommandLine::Action::Help);
    EXPECT_EQ(Parse("-h").action, CommandLine::Action::Help);
    // The .avi ending alone would be a usage error, so this shows that help wins even over a
    // faulty line.
    EXPECT_EQ(Parse("--video x.avi --help").action, CommandLine::Action::Help);
    EXPECT_EQ(Parse("--version").action, CommandLine::Action::Version);
    EXPECT_NE(capture::UsageText().find("--snapshot SECONDS"), std::string::npos);
    // Searching backwards from position 0 can only match at the very start, so this asks whether
    // the text begins with the name.
    EXPECT_EQ(capture::VersionText().rfind("demo-capture ", 0), 0u);
}

TEST(CaptureOptions, RefusesBadCommandLinesWithOneClearLine) {
    struct Case {
        const char* line;
        const char* says;
    };
    // Each case needs only a telling part of the message, so the wording around it may change.
    // Several sit just past a limit: 61 s where 60 is accepted, or --from equal to --to. From
    // 1.001 to 1.002 at 10 frames per second the nearest frames are at 1.0 and 1.1, so the range
    // is valid but empty.
    const Case cases[] = {
        {"", "nothing to do"},
        {"--fps 30", "nothing to do"},
        {"--snapshot 3", "needs -o"},
        {"--snapshot", "--snapshot needs a value"},
        {"--snapshot abc -o x.png", "'abc' is not a time"},
        {"--snapshot -1 -o x.png", "'-1' is not a time"},
        {"--snapshot 61 -o x.png", "ends at 60 s"},
        {"--snapshot 3 -o x.png --from 1", "--from and --to go with --frames or --video"},
        {"--snapshot 3 -o", "-o needs a value"},
        {"--snapshot 3 -o x.png -o y.png", "given twice"},
        {"--snapshot 3 --video v.mp4 -o x.png", "cannot be combined"},
        {"--frames a --frames b", "--frames is given twice"},
        {"--frames a --video b.mp4", "cannot be combined"},
        {"--frames a -o x.png", "-o goes with --snapshot"},
        {"--frames a --size 1280", "is not WIDTHxHEIGHT"},
        {"--frames a --size 1280x", "is not WIDTHxHEIGHT"},
        {"--frames a --size 0x720", "is not WIDTHxHEIGHT"},
        {"--frames a --size 99999x720", "is not WIDTHxHEIGHT"},
        {"--frames a --size -1280x720", "is not WIDTHxHEIGHT"},
        {"--frames a --fps 0", "is not a whole number"},
        {"--frames a --fps 29.97", "is not a whole number"},
        {"--frames a --fps 1001", "is not a whole number"},
        {"--frames a --from 5 --to 5", "--from must be before --to"},
        {"--frames a --from 6 --to 5", "--from must be before --to"},
        {"--frames a --to 61", "ends at 60 s"},
        {"--frames a --from 1.001 --to 1.002 --fps 10", "no frame falls between"},
        {"--video v.avi", "must end in .mp4"},
        {"--video v", "must end in .mp4"},
        {"--video v.mp4 --size 641x360", "even width and height"},
        {"--frames a --bogus", "unknown option '--bogus'"},
        {"--frames a stray", "unexpected argument 'stray'"},
        {"--frames a --hud=1", "--hud takes no value"},
        {"--frames=", "--frames needs a directory"},
    };
    for (const Case& c : cases) {
        const CommandLine parsed = Parse(c.line);
        EXPECT_EQ(parsed.action, CommandLine::Action::UsageError) << c.line;
        EXPECT_NE(parsed.error.find(c.says), std::string::npos) << c.line << " said: " << parsed.error;
        EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << c.line;
    }
}

TEST(CaptureOptions, ChoosesTheFramesOfTheRange) {
    struct Case {
        const char* line;
        capture::FrameRange frames;
    };
    // A range holds its first frame and stops before its second. Both ends of --from and --to
    // round up: at 60 frames per second 10.01 s is 600.6, so 601, and 10.05 s is 603, which leaves
    // frames 601 and 602. A snapshot rounds down instead and takes one frame. At 60 s that is
    // frame 3600, one beyond the last frame of a full video.
    const Case cases[] = {
        {"--video v.mp4", {0, 3600}},
        {"--video v.mp4 --fps 30", {0, 1800}},
        {"--frames d --from 10 --to 12", {600, 720}},
        {"--frames d --from 10.01 --to 10.05", {601, 603}},
        {"--frames d --fps 24 --from 0.5 --to 1", {12, 24}},
        {"--frames d --fps 7", {0, 420}},
        {"--snapshot 0 -o s.png", {0, 1}},
        {"--snapshot 10 -o s.png", {600, 601}},
        // The frame on screen at 10.01 s went up at 10.0 s.
        {"--snapshot 10.01 -o s.png", {600, 601}},
        {"--snapshot 60 -o s.png", {3600, 3601}},
    };
    for (const Case& c : cases) {
        const CommandLine parsed = Parse(c.line);
        ASSERT_EQ(parsed.action, CommandLine::Action::Run) << c.line << ": " << parsed.error;
        EXPECT_EQ(capture::FramesToCapture(parsed.options), c.frames) << c.line;
    }
}

// Padding to five digits makes sorting by name the same as sorting by frame up to 99999. A longer
// number is written in full, not cut.
TEST(CaptureOptions, NamesFramesInOrder) {
    EXPECT_EQ(capture::FrameFileName(0), "frame_00000.png");
    EXPECT_EQ(capture::FrameFileName(3599), "frame_03599.png");
    EXPECT_EQ(capture::FrameFileName(123456), "frame_123456.png");
}

} // namespace
