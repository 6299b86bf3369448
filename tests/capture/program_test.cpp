/*
 * Runs the built demo-capture as a separate process and judges it by exit status, output and the
 * files it leaves. Status 2 stands for a bad command line, 1 for an output that cannot be made and
 * 0 for help and version. Every test sets up a ScopedWorkingDirectory first, because RunCapture
 * puts its own files in the working directory.
 */
#include "program_runner.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using capture_test::RunCapture;
using testing_support::ScopedWorkingDirectory;

TEST(CaptureProgram, BadCommandLinesExitWithStatus2AndOneLine) {
    ScopedWorkingDirectory directory;
    const std::vector<std::vector<std::string>> lines = {
        {},
        {"--snapshot", "5"},
        {"--snapshot", "five", "-o", "x.png"},
        {"--video", "x.avi"},
        {"--frames", "d", "--size", "1280x"},
        {"--frames", "d", "--fps", "0"},
        {"--frames", "d", "--from", "30", "--to", "20"},
        {"--frames", "d", "--to", "75"},
        {"--frames", "d", "--jump"},
        {"--video", "a.mp4", "--frames", "d"},
    };
    for (const auto& arguments : lines) {
        const auto run = RunCapture(arguments);
        std::string shown;
        for (const auto& argument : arguments) {
            shown += argument + ' ';
        }
        EXPECT_EQ(run.exitStatus, 2) << shown;
        EXPECT_TRUE(run.out.empty()) << shown;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << shown << ": " << run.err;
        // rfind with position 0 can match nowhere but at the start, so this is a test for the
        // prefix.
        EXPECT_EQ(run.err.rfind("demo-capture: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find("(see demo-capture --help)"), std::string::npos) << run.err;
    }
    // Nothing was made on the way.
    EXPECT_TRUE(fs::is_empty("."));
}

TEST(CaptureProgram, HelpAndVersionGoToStandardOutput) {
    ScopedWorkingDirectory directory;
    const auto help = RunCapture({"--help"});
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_EQ(help.out.rfind("Usage: demo-capture", 0), 0u);
    for (const char* option :
         {"--snapshot", "--frames", "--video", "--size", "--fps", "--from", "--to", "--hud"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
    EXPECT_TRUE(help.err.empty());
    const auto version = RunCapture({"--version"});
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_EQ(version.out.rfind("demo-capture ", 0), 0u);
}

TEST(CaptureProgram, OutputsThatCannotBeWrittenFailBeforeTheDemoStarts) {
    ScopedWorkingDirectory directory;
    std::ofstream("plain") << "x";
    struct Case {
        std::vector<std::string> arguments;
        const char* says;
    };
    const Case cases[] = {
        {{"--snapshot", "1", "-o", "nowhere/shot.png"}, "no directory nowhere"},
        {{"--snapshot", "1", "-o", "."}, "is a directory"},
        {{"--frames", "plain/frames"}, "plain/frames"},
        {{"--video", "nowhere/clip.mp4"}, "no directory nowhere"},
    };
    for (const Case& c : cases) {
        const auto run = RunCapture(c.arguments);
        // The arguments themselves are well formed, hence 1 and not the 2 of a bad command line.
        EXPECT_EQ(run.exitStatus, 1) << c.says;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
}

TEST(CaptureProgram, VideoWithoutFfmpegSaysSo) {
    ScopedWorkingDirectory directory;
    fs::create_directory("empty-bin");
    // The entry replaces PATH for the child alone. The shell finds env with the test's own PATH,
    // and demo-capture is named by its path, so ffmpeg is what goes missing.
    const auto run = RunCapture({"--video", "clip.mp4"}, {"PATH=" + fs::absolute("empty-bin").string()});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.err.find("ffmpeg is not installed"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists("clip.mp4"));
}

} // namespace
