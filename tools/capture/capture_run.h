#pragma once

#include "capture_options.h"
#include "frame_sink.h"
#include "frame_timing.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace capture {

// The demo, run one frame at a time with its clock stepped from outside.
class FrameSource {
public:
    virtual ~FrameSource() = default;

    // Runs frame `frame` with the demo clock reading `time`. False, with the reason, when the demo
    // cannot go on.
    virtual bool RunFrame(std::int64_t frame, Microseconds time, std::string* error) = 0;
    // Runs frame `frame` as RunFrame does but through its updates only: nothing is drawn,
    // presented or played (a frame before the range written). By default a whole frame.
    virtual bool RunFrameUnseen(std::int64_t frame, Microseconds time, std::string* error) {
        return RunFrame(frame, time, error);
    }
    // Skips the next `sampleFrames` sample frames of the music, as pulling and dropping them would.
    virtual bool SkipAudio(std::int64_t sampleFrames, std::string* error) {
        std::vector<std::int16_t> dropped;
        while (sampleFrames > 0) {
            const std::int64_t part = std::min<std::int64_t>(sampleFrames, 4096);
            dropped.resize(2 * static_cast<std::size_t>(part));
            if (!PullAudio(dropped, error)) {
                return false;
            }
            sampleFrames -= part;
        }
        return true;
    }
    // The picture the frame presented.
    virtual bool ReadPicture(gpu::Image* picture, std::string* error) = 0;
    // The next samples of the music as the demo plays it (interleaved stereo).
    virtual bool PullAudio(std::span<std::int16_t> samples, std::string* error) = 0;
    virtual std::uint32_t SampleRate() const = 0;
};

// Where the time of a capture went, in seconds of wall time on the capturing thread (encoding: in
// processor time, wherever it ran).
struct CaptureTimes {
    double frames = 0.0;    // the demo's frame tick: our code and the driver's command processing
    double readBack = 0.0;  // waiting for the rendering and copying the picture out
    double audio = 0.0;     // mixing the music
    double waiting = 0.0;   // waiting for a free picture buffer, i.e. for the encoder
    double handOver = 0.0;  // handing pictures and sound to the sink
    double finishing = 0.0; // completing the files at the end
    double encoding = 0.0;  // compressing (worker threads or the encoder process), processor time
    double wall = 0.0;
    std::int64_t framesRun = 0;
    std::int64_t framesWritten = 0;
};

enum class CaptureOutcome { Done, Interrupted, Failed };

struct CaptureResult {
    CaptureOutcome outcome = CaptureOutcome::Failed;
    std::string error;
    CaptureTimes times;
};

struct CaptureControl {
    // Asked before every frame; true stops the capture after the frames written so far.
    std::function<bool()> stopRequested;
    // Told after every frame run: frames done and the total to run.
    std::function<void(std::int64_t done, std::int64_t total, double elapsed)> progress;
};

// Runs every frame from the one that starts the clock up to `range.end` and writes those from
// `range.first` on. The frames before are run through their updates only, with the same steps (the
// demo's state depends on every step; frame 0, whose present starts the clock, is drawn) and their
// music is skipped, so the written sound lines up with the music.
CaptureResult RunCapture(FrameSource& source, FrameSink& sink, FrameRange range, int fps,
                         const CaptureControl& control);

} // namespace capture
