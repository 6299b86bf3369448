/*
 * Moves a source's pictures and sound into a sink, one frame at a time on the calling thread.
 * After a successful Begin, the loop's end, a stop and a failure all lead through Finish, so the
 * sink can complete what it was given. Timed blocks split the wall time by stage, and the outcome
 * is settled only at the end.
 */
#include "capture_run.h"

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

namespace capture {
namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Adds the time the enclosing block takes to `total`.
class Timed {
public:
    explicit Timed(double& total) : m_total(total), m_start(Clock::now()) {}
    ~Timed() { m_total += Since(m_start); }
    Timed(const Timed&) = delete;
    Timed& operator=(const Timed&) = delete;

private:
    double& m_total;
    Clock::time_point m_start;
};

} // namespace

CaptureResult RunCapture(FrameSource& source, FrameSink& sink, FrameRange range, int fps,
                         const CaptureControl& control) {
    CaptureResult result;
    CaptureTimes& times = result.times;
    const Clock::time_point start = Clock::now();
    const std::uint32_t rate = source.SampleRate();
    // Two values per sample frame, with one sample frame to spare for frames longer than the
    // first; the resize in the loop sets the true length.
    std::vector<std::int16_t> audio(2 * static_cast<std::size_t>(SamplesOf(0, fps, rate) + 1));

    // The outcome starts as Failed, so this early return needs only the error. Finish is not
    // called here.
    if (!sink.Begin(&result.error)) {
        return result;
    }
    bool failed = false;
    bool sinkFailed = false;
    bool stopped = false;
    std::int64_t skippedSamples = 0;
    // Starts at 0 whatever the range: for [120, 180) frame 0 runs whole, 1 to 119 run unseen, and
    // 120 to 179 are written as 0 to 59.
    for (std::int64_t frame = 0; frame < range.end; ++frame) {
        if (control.stopRequested && control.stopRequested()) {
            stopped = true;
            break;
        }
        // Frame 0 starts the clock with its present; the later frames before the range are not seen.
        const bool unseen = frame > 0 && frame < range.first;
        {
            Timed timed(times.frames);
            const bool ran = unseen ? source.RunFrameUnseen(frame, FrameTime(frame, fps), &result.error)
                                    : source.RunFrame(frame, FrameTime(frame, fps), &result.error);
            if (!ran) {
                failed = true;
                break;
            }
        }
        ++times.framesRun;
        {
            Timed timed(times.audio);
            if (unseen) {
                skippedSamples += SamplesOf(frame, fps, rate);
            } else {
                // The samples of all unseen frames are skipped in one go, just before the first
                // frame of the range pulls its own; exchange zeroes the count so this happens
                // once.
                if (skippedSamples > 0 && !source.SkipAudio(std::exchange(skippedSamples, 0), &result.error)) {
                    failed = true;
                    break;
                }
                // Frame 0 is pulled even when it is not written, which keeps the music in step
                // with the frames.
                audio.resize(2 * static_cast<std::size_t>(SamplesOf(frame, fps, rate)));
                if (!source.PullAudio(audio, &result.error)) {
                    failed = true;
                    break;
                }
            }
        }
        if (frame >= range.first) {
            gpu::Image picture;
            {
                Timed timed(times.waiting);
                picture = sink.AcquirePicture();
            }
            {
                Timed timed(times.readBack);
                if (!source.ReadPicture(&picture, &result.error)) {
                    failed = true;
                    break;
                }
            }
            Timed timed(times.handOver);
            if (!sink.Write(frame - range.first, std::move(picture), audio, &result.error)) {
                failed = true;
                sinkFailed = true;
                break;
            }
            ++times.framesWritten;
        }
        if (control.progress) {
            control.progress(frame + 1, range.end, Since(start));
        }
    }
    std::string finishError;
    bool finished = false;
    {
        Timed timed(times.finishing);
        finished = sink.Finish(&finishError);
    }
    times.encoding = sink.EncodingSeconds();
    times.wall = Since(start);
    // When the sink gave up, what it says at the end (an encoder's own message) tells more than the
    // broken write that stopped the capture.
    if (!finished && (!failed || sinkFailed)) {
        // A source's error is kept even when Finish fails as well, and a Write error stays when
        // Finish succeeds.
        failed = true;
        result.error = finishError;
    }
    // Failure outranks a stop: an interrupted capture whose Finish fails is reported as Failed.
    result.outcome = failed    ? CaptureOutcome::Failed
                     : stopped ? CaptureOutcome::Interrupted
                               : CaptureOutcome::Done;
    return result;
}

} // namespace capture
