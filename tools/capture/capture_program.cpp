/*
 * Turns a command line into one capture and an exit status. The parsed options become a frame
 * range and a sink, the output is checked, and then the demo is started and handed with the sink
 * to RunCapture, which calls back for interrupts and progress. Cheap refusals come before the
 * demo's start-up, and the help and version texts are printed before standard output is
 * redirected. The set-up steps share one error string, filled by the step that fails.
 */
#include "capture_program.h"

#include "capture_options.h"
#include "capture_run.h"
#include "child_process.h"
#include "ffmpeg_sink.h"
#include "headless_demo.h"
#include "interrupt_watch.h"
#include "png_sinks.h"
#include "progress_meter.h"

#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

namespace capture {
namespace {

void Say(const std::string& text) {
    std::fprintf(stderr, "demo-capture: %s\n", text.c_str());
}

unsigned EncoderThreads() {
    // One compressing thread per core: the renderer's own threads wait on the read-back meanwhile.
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency() gives 0 when the number of cores is unknown.
    return cores == 0 ? 2 : cores;
}

// FfmpegSink's constructor just stores its settings; the encoder process starts in Begin, which
// RunCapture calls. When ffmpeg is not found the result is null and `error` holds the reason.
std::unique_ptr<FrameSink> MakeSink(const CaptureOptions& options, std::uint32_t sampleRate,
                                    std::string* error) {
    switch (options.mode) {
    case CaptureMode::Snapshot:
        return std::make_unique<SnapshotSink>(options.output);
    case CaptureMode::Frames:
        return std::make_unique<SequenceSink>(options.output, sampleRate, EncoderThreads());
    case CaptureMode::Video: {
        const auto ffmpeg = FindOnPath("ffmpeg");
        if (!ffmpeg) {
            *error =
                "ffmpeg is not installed (not found on PATH); install it (Debian: apt install ffmpeg) or "
                "write the frames with --frames";
            return nullptr;
        }
        return std::make_unique<FfmpegSink>(
            *ffmpeg, options.output, VideoFormat{options.width, options.height, options.fps, sampleRate});
    }
    }
    return nullptr;
}

// Refuses an output that cannot be written before the demo spends its start-up.
bool CheckOutput(const CaptureOptions& options, std::string* error) {
    if (options.mode == CaptureMode::Frames) {
        return PrepareDirectory(options.output, error);
    }
    return CheckWritableFile(options.output, error);
}

// The end is exclusive, so the closing time belongs to the first frame that is not written: for
// [120, 300) the text counts 180 frames and gives the times of frames 120 and 300.
std::string Describe(const CaptureOptions& options, const FrameRange& range) {
    const std::string from = FormatSeconds(FrameTime(range.first, options.fps));
    if (options.mode == CaptureMode::Snapshot) {
        return "the frame shown at " + from + " s";
    }
    return std::to_string(range.Count()) + " frames at " + std::to_string(options.fps) + " frames/s, " +
           from + " s to " + FormatSeconds(FrameTime(range.end, options.fps)) + " s";
}

} // namespace

int CaptureProgram(const std::vector<std::string_view>& arguments) {
    const CommandLine commandLine = ParseCommandLine(arguments);
    switch (commandLine.action) {
    case CommandLine::Action::Help:
        std::fputs(UsageText().c_str(), stdout);
        return kExitDone;
    case CommandLine::Action::Version:
        std::fputs(VersionText().c_str(), stdout);
        return kExitDone;
    case CommandLine::Action::UsageError:
        Say(commandLine.error + " (see demo-capture --help)");
        return kExitUsage;
    case CommandLine::Action::Run:
        break;
    }
    const CaptureOptions& options = commandLine.options;
    const FrameRange range = FramesToCapture(options);
    std::string error;
    std::unique_ptr<FrameSink> sink = MakeSink(options, HeadlessDemo::kSampleRate, &error);
    // The test short-circuits: without ffmpeg, a video capture stops before its output path is
    // checked.
    if (!sink || !CheckOutput(options, &error)) {
        Say(error);
        return kExitFailure;
    }
    // The emptiness test also guards front(); the message names just the first missing file.
    if (const std::vector<std::string> missing = MissingOverlayFiles(); options.hud && !missing.empty()) {
        Say("--hud reads the overlay's font and shaders from the working directory, and " + missing.front() +
            " is not there: run from build/run (scripts/stage.sh makes it)");
        return kExitFailure;
    }

    // The demo prints its path diagnostics on standard output, which only a console build shows;
    // here they would bury the program's own output, so standard output goes nowhere from now on.
    std::fflush(stdout);
    if (const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC); nowhere >= 0) {
        // Redirecting descriptor 1 itself also drops output that bypasses stdio. If the open
        // failed, standard output stays as it was and the capture goes on.
        dup2(nowhere, STDOUT_FILENO);
        close(nowhere);
    }

    // Declared ahead of the demo so that it outlives it: locals are destroyed in reverse order.
    InterruptWatch interrupts;
    HeadlessDemo demo;
    if (!demo.Start({options.width, options.height, options.hud}, &error)) {
        Say("the demo cannot start: " + error);
        return kExitFailure;
    }
    // An interrupt during start-up is acted on once Start has returned. The sink has not begun
    // yet, so there is nothing to finish.
    if (InterruptWatch::Requested()) {
        return kExitInterrupted;
    }
    // The total is range.end rather than Count(), because the frames before the range are run too:
    // for [120, 300) the meter counts to 300 while 180 frames are written.
    ProgressMeter meter(stderr, isatty(STDERR_FILENO) != 0, range.end);
    CaptureControl control;
    control.stopRequested = [] { return InterruptWatch::Requested(); };
    control.progress = [&](std::int64_t done, std::int64_t total, double elapsed) {
        // A snapshot with the range [0, 1) runs a single frame and shows no meter; one with [120,
        // 121) has 121 frames to run and does.
        if (options.mode != CaptureMode::Snapshot || total > 1) {
            meter.Update(done, elapsed);
        }
    };
    const CaptureResult result = RunCapture(demo, *sink, range, options.fps, control);
    // Ended before the outcome is reported, since the meter and Say both write to standard error.
    meter.End();
    demo.Stop();

    const CaptureTimes& times = result.times;
    switch (result.outcome) {
    case CaptureOutcome::Done:
        Say("wrote " + options.output + ": " + Describe(options, range) + ", in " +
            FormatDuration(times.wall));
        return kExitDone;
    case CaptureOutcome::Interrupted:
        // An interrupt during the frames ahead of the range reports 0 frames written.
        Say("stopped after " + std::to_string(times.framesWritten) + " of " + std::to_string(range.Count()) +
            " frames; " + options.output + " holds the frames written");
        return kExitInterrupted;
    case CaptureOutcome::Failed:
        break;
    }
    Say(result.error);
    return kExitFailure;
}

} // namespace capture
