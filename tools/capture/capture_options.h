#pragma once

#include "frame_timing.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace capture {

enum class CaptureMode { Snapshot, Frames, Video };

// What the command line asks for, checked: a size, a rate and a range the capture can run.
struct CaptureOptions {
    CaptureMode mode = CaptureMode::Snapshot;
    // The snapshot's PNG file, the frame directory or the video file.
    std::string output;
    Microseconds snapshotTime = 0;
    int width = 1280;
    int height = 720;
    int fps = 60;
    Microseconds from = 0;
    Microseconds to = kDemoLength;
    bool hud = false;
};

// The frames a capture writes: [first, end), counted from the frame that starts the demo clock.
struct FrameRange {
    std::int64_t first = 0;
    std::int64_t end = 0;

    std::int64_t Count() const { return end - first; }
    bool operator==(const FrameRange&) const = default;
};

FrameRange FramesToCapture(const CaptureOptions& options);

struct CommandLine {
    enum class Action { Run, Help, Version, UsageError };
    Action action = Action::UsageError;
    CaptureOptions options;
    // For a usage error: one line saying what is wrong, without the program's name.
    std::string error;
};

// Reads the arguments after the program name.
CommandLine ParseCommandLine(const std::vector<std::string_view>& arguments);

std::string UsageText();
std::string VersionText();

// The frame files of a sequence: frame_00000.png, frame_00001.png, ...
std::string FrameFileName(std::int64_t index);
// The sound track written beside a frame sequence.
inline constexpr const char* kSequenceAudioName = "audio.wav";

} // namespace capture
