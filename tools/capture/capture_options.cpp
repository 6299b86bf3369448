/*
 * Turns the argument list into a CommandLine that asks for help, the version or a run, or carries
 * a usage error. Parser works in two passes: Parse walks the arguments and has Apply read each
 * value on its own, then Check judges what depends on several options, so their order on the
 * command line does not matter there. Inside the parser an error is a string and an empty one
 * means success; the first error ends the parse. FramesToCapture turns the chosen times into frame
 * numbers, and Check uses it to refuse a range without frames.
 */
#include "capture_options.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <optional>

#ifndef DEMO_CAPTURE_VERSION
// Shown by VersionText when the build defines no version; a definition must be a string literal.
#define DEMO_CAPTURE_VERSION "0"
#endif

namespace capture {
namespace {

// Far beyond any display, and inside what the graphics layer can allocate as one target.
constexpr int kMinimumSide = 16;
constexpr int kMaximumSide = 8192;
constexpr int kMaximumFps = 1000;

// Containers that hold H.264 with AAC; ffmpeg picks the container from the name.
constexpr std::array<std::string_view, 4> kVideoExtensions{".mp4", ".m4v", ".mov", ".mkv"};

// Both limits are inclusive. The whole text must be the number: "60x", " 60", "+60" and an empty
// text give nothing, and so does a value too large for int.
std::optional<int> ParseInteger(std::string_view text, int low, int high) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

// Ignores case in `text` alone, so `tail` must be lower case: "CLIP.MP4" ends with ".mp4". The
// length test keeps the start position from falling before the text.
bool EndsWith(std::string_view text, std::string_view tail) {
    if (text.size() < tail.size()) {
        return false;
    }
    // The cast matters because std::tolower is undefined for negative char values, which bytes
    // outside ASCII can be.
    return std::equal(tail.begin(), tail.end(), text.end() - static_cast<std::ptrdiff_t>(tail.size()),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

// Good for one Parse, since the options, the seen list and the mode build up in its members. It
// keeps a reference to the caller's arguments and views into their text, so both must outlive it.
class Parser {
public:
    explicit Parser(const std::vector<std::string_view>& arguments) : m_arguments(arguments) {}

    CommandLine Parse() {
        CommandLine result;
        if (m_arguments.empty()) {
            return Fail("nothing to do: give --snapshot, --frames or --video");
        }
        for (m_index = 0; m_index < m_arguments.size(); ++m_index) {
            std::string_view argument = m_arguments[m_index];
            std::optional<std::string_view> attached;
            if (argument.starts_with("--")) {
                // Long options alone are split, at the first '=': "--video=a=b.mp4" has the value
                // "a=b.mp4", while "-o=a.png" stays whole and is refused as unknown.
                if (const auto equals = argument.find('='); equals != std::string_view::npos) {
                    attached = argument.substr(equals + 1);
                    argument = argument.substr(0, equals);
                }
            }
            // Ends the parse at once, so later mistakes go unreported, but an earlier one wins:
            // "--help --fps 0" shows the help and "--fps 0 --help" is an error.
            if (argument == "-h" || argument == "--help") {
                result.action = CommandLine::Action::Help;
                return result;
            }
            if (argument == "--version") {
                result.action = CommandLine::Action::Version;
                return result;
            }
            // Handled before the seen list, so giving it twice is allowed.
            if (argument == "--hud") {
                if (attached) {
                    return Fail("--hud takes no value");
                }
                m_options.hud = true;
                continue;
            }
            // Tested before a value is taken, so that the message names the unknown word and not
            // the one after it.
            if (!Known(argument)) {
                return Fail(argument.starts_with("-")
                                ? "unknown option '" + std::string(argument) + "'"
                                : "unexpected argument '" + std::string(argument) + "'");
            }
            // Compares spellings, so "-o a.png --output b.png" gets past here and is caught in
            // Apply.
            if (std::find(m_seen.begin(), m_seen.end(), argument) != m_seen.end()) {
                return Fail(std::string(argument) + " is given twice");
            }
            m_seen.push_back(argument);
            std::string_view value;
            if (attached) {
                value = *attached;
            } else if (m_index + 1 < m_arguments.size()) {
                // The next argument is the value whatever it looks like, so in "--fps --help" the
                // text "--help" is refused as a frame rate. Moving m_index here keeps the loop
                // from reading the value as an option.
                value = m_arguments[++m_index];
            } else {
                return Fail(std::string(argument) + " needs a value");
            }
            if (std::string error = Apply(argument, value); !error.empty()) {
                return Fail(error);
            }
        }
        // Must run before the options are copied into the result, because it fills in the output
        // name of a snapshot.
        if (std::string error = Check(); !error.empty()) {
            return Fail(error);
        }
        result.action = CommandLine::Action::Run;
        result.options = m_options;
        return result;
    }

private:
    // Lists the options that need a value. A new one needs an entry here and a branch in Apply.
    static bool Known(std::string_view option) {
        static constexpr std::array<std::string_view, 9> kTakingValues{
            "--snapshot", "-o", "--output", "--frames", "--video", "--size", "--fps", "--from", "--to"};
        return std::find(kTakingValues.begin(), kTakingValues.end(), option) != kTakingValues.end();
    }

    // Starts from a fresh CommandLine, so options read before the error do not reach the caller.
    static CommandLine Fail(std::string error) {
        CommandLine result;
        result.action = CommandLine::Action::UsageError;
        result.error = std::move(error);
        return result;
    }

    // Allows one mode per command line. After "--frames out --video a.mp4" the message names
    // --video first and then --frames, the one already stored.
    std::string SetMode(CaptureMode mode, std::string_view option) {
        if (m_modeOption) {
            return std::string(option) + " and " + std::string(*m_modeOption) +
                   " cannot be combined: choose one";
        }
        m_modeOption = option;
        m_options.mode = mode;
        return {};
    }

    static std::string NotATime(std::string_view option, std::string_view value) {
        return std::string(option) + ": '" + std::string(value) +
               "' is not a time in seconds (for example 12.5)";
    }

    // Expects an option that Known accepts and returns an empty string on success. It checks a
    // value by itself; limits that involve the mode or another option wait for Check.
    std::string Apply(std::string_view option, std::string_view value) {
        if (option == "--snapshot") {
            const auto time = ParseSeconds(value);
            if (!time) {
                return NotATime(option, value);
            }
            m_options.snapshotTime = *time;
            return SetMode(CaptureMode::Snapshot, option);
        }
        if (option == "-o" || option == "--output") {
            // Catches the mix of short and long spelling, which the seen list takes for two
            // options.
            if (m_seenOutput) {
                return "-o is given twice";
            }
            m_seenOutput = true;
            // Kept apart from m_options.output, which --frames and --video fill, because the mode
            // may not be known yet. Check moves it over for a snapshot.
            m_snapshotFile = std::string(value);
            return value.empty() ? "-o needs a file name" : std::string{};
        }
        if (option == "--frames" || option == "--video") {
            if (value.empty()) {
                return std::string(option) + " needs a " + (option == "--frames" ? "directory" : "file name");
            }
            m_options.output = std::string(value);
            return SetMode(option == "--frames" ? CaptureMode::Frames : CaptureMode::Video, option);
        }
        if (option == "--size") {
            const auto x = value.find_first_of("xX");
            const auto width = ParseInteger(value.substr(0, x), kMinimumSide, kMaximumSide);
            // Without an 'x' the position is npos, and npos + 1 wraps to 0: "1280" would be read
            // again as the height and pass as 1280x1280. A second 'x', as in "1280x720x2", fails
            // because "720x2" is not a whole number.
            const auto height = x == std::string_view::npos
                                    ? std::nullopt
                                    : ParseInteger(value.substr(x + 1), kMinimumSide, kMaximumSide);
            if (!width || !height) {
                return "--size: '" + std::string(value) + "' is not WIDTHxHEIGHT with sides from " +
                       std::to_string(kMinimumSide) + " to " + std::to_string(kMaximumSide) +
                       " (for example 1280x720)";
            }
            m_options.width = *width;
            m_options.height = *height;
            return {};
        }
        if (option == "--fps") {
            // Whole rates only: "29.97" stops at the point and is refused.
            const auto fps = ParseInteger(value, 1, kMaximumFps);
            if (!fps) {
                return "--fps: '" + std::string(value) +
                       "' is not a whole number of frames per second from 1 to " +
                       std::to_string(kMaximumFps);
            }
            m_options.fps = *fps;
            return {};
        }
        // --from and --to
        const auto time = ParseSeconds(value);
        // Whatever Known accepts and no branch above handles ends up here, and any name but --from
        // is stored as the end time.
        if (!time) {
            return NotATime(option, value);
        }
        (option == "--from" ? m_options.from : m_options.to) = *time;
        return {};
    }

    // The times in m_options cannot tell whether an option was given, so the list of seen names is
    // asked.
    bool Seen(std::string_view option) const {
        return std::find(m_seen.begin(), m_seen.end(), option) != m_seen.end();
    }

    // Runs once all arguments are read. The mode test comes first because later messages read
    // m_modeOption.
    std::string Check() {
        if (!m_modeOption) {
            return "nothing to do: give --snapshot, --frames or --video";
        }
        const std::string end = FormatSeconds(kDemoLength);
        if (m_options.mode == CaptureMode::Snapshot) {
            if (!m_seenOutput) {
                return "--snapshot needs -o FILE.png";
            }
            if (Seen("--from") || Seen("--to")) {
                return "--from and --to go with --frames or --video, not with --snapshot";
            }
            // A snapshot exactly at the end is allowed; only later times are refused.
            if (m_options.snapshotTime > kDemoLength) {
                return "--snapshot: the demo ends at " + end + " s";
            }
            m_options.output = m_snapshotFile;
            return {};
        }
        if (m_seenOutput) {
            return "-o goes with --snapshot; " + std::string(*m_modeOption) + " names its own output";
        }
        // An end equal to the demo length is fine, as the end itself is not captured.
        if (m_options.to > kDemoLength) {
            return "--to: the demo ends at " + end + " s";
        }
        if (m_options.from >= m_options.to) {
            return "--from must be before --to";
        }
        // Even with --from before --to the range can fall between two frames: at 1 frame per
        // second, 0.2 to 0.8 has frame 1 as the first frame at or after both ends, so the count is
        // 0.
        if (FramesToCapture(m_options).Count() <= 0) {
            return "no frame falls between --from and --to at " + std::to_string(m_options.fps) +
                   " frames per second";
        }
        if (m_options.mode == CaptureMode::Video) {
            if (std::none_of(
                    kVideoExtensions.begin(), kVideoExtensions.end(),
                    [&](std::string_view extension) { return EndsWith(m_options.output, extension); })) {
                return "--video: the file name must end in .mp4, .m4v, .mov or .mkv";
            }
            // Apply lets an odd side such as 1281 through, since it is fine for PNG files and
            // --video may come later in the arguments.
            if (m_options.width % 2 != 0 || m_options.height % 2 != 0) {
                return "--size: a video needs an even width and height";
            }
        }
        return {};
    }

    const std::vector<std::string_view>& m_arguments;
    std::size_t m_index = 0;
    CaptureOptions m_options;
    std::vector<std::string_view> m_seen;
    // Empty until a mode option is read, which is how Check knows that none was given; the stored
    // name goes into the messages.
    std::optional<std::string_view> m_modeOption;
    bool m_seenOutput = false;
    std::string m_snapshotFile;
};

} // namespace

// The end frame is not included. At 60 frames per second, 0 to 60 s covers frames 0 to 3599, and
// ranges that meet at 5 s share no frame: frame 300 belongs to the later one. A snapshot is the
// range of its single frame.
FrameRange FramesToCapture(const CaptureOptions& options) {
    if (options.mode == CaptureMode::Snapshot) {
        const std::int64_t frame = FrameShownAt(options.snapshotTime, options.fps);
        return {frame, frame + 1};
    }
    return {FirstFrameAtOrAfter(options.from, options.fps), FirstFrameAtOrAfter(options.to, options.fps)};
}

CommandLine ParseCommandLine(const std::vector<std::string_view>& arguments) {
    return Parser(arguments).Parse();
}

// The defaults, the file endings and the 60 s end are plain text here, so a change to the options'
// defaults, kVideoExtensions or kDemoLength has to be repeated in it.
std::string UsageText() {
    return "Usage: demo-capture --snapshot SECONDS -o FILE.png [options]\n"
           "       demo-capture --frames DIR [options]\n"
           "       demo-capture --video FILE.mp4 [options]\n"
           "\n"
           "Runs the demo without a window, sound device or dialog, one frame at a time with its clock\n"
           "stepped by exactly one frame, and writes what it shows and plays.\n"
           "\n"
           "  --snapshot SECONDS   the frame on screen at that demo time, as a PNG file\n"
           "  -o, --output FILE    where --snapshot writes\n"
           "  --frames DIR         every frame as DIR/frame_00000.png, frame_00001.png, ... and the\n"
           "                       music of those frames as DIR/audio.wav\n"
           "  --video FILE         frames and music encoded by ffmpeg (H.264 and AAC; .mp4, .m4v, .mov\n"
           "                       or .mkv)\n"
           "  --size WxH           picture size in pixels (default 1280x720)\n"
           "  --fps N              frames per second of demo time (default 60)\n"
           "  --from SECONDS       demo time of the first frame written (default 0)\n"
           "  --to SECONDS         demo time where writing stops, not included (default 60, the end)\n"
           "  --hud                draw the debug text overlay; it reads data/font/ and source/HUD/ from\n"
           "                       the working directory, as demo-debug does (run from build/run)\n"
           "  -h, --help           show this text\n"
           "  --version            show the version\n"
           "\n"
           "Frame k is shown at k/fps seconds and carries the music's samples from k*44100/fps up to\n"
           "(k+1)*44100/fps, so the sound of any range is exactly the decoded music of that range.\n"
           "Every frame before --from is run too, as the demo would run it.\n"
           "\n"
           "Exit status: 0 done, 1 failure, 2 bad command line, 130 stopped by Ctrl-C (what was\n"
           "written until then stays readable).\n";
}

std::string VersionText() {
    // The std::string comes first because two string literals cannot be joined with +.
    return std::string("demo-capture ") + DEMO_CAPTURE_VERSION + " (Orvane Alpha)\n";
}

// Pads to five digits, so 42 gives frame_00042.png and names sort in frame order up to 99999.
// Longer numbers are written in full, and 32 characters hold any 64-bit index.
std::string FrameFileName(std::int64_t index) {
    char name[32];
    std::snprintf(name, sizeof name, "frame_%05lld.png", static_cast<long long>(index));
    return name;
}

} // namespace capture
