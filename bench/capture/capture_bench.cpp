// Throughput of demo-capture at 1280 x 720 on this machine, and where the time goes: the demo's frame
// tick (our code and the driver's command processing), waiting for the rendering and reading the
// picture back, mixing the music, and compressing (PNG on worker threads or in the capturing
// thread, H.264 and AAC in ffmpeg). Each capture case runs the first CAPTURE_BENCH_FRAMES frames of
// the demo (default 600, ten seconds at 60 frames per second) once.
//
//   build/bench/capture/capture_bench                      all cases
//   build/bench/capture/capture_bench --benchmark_filter=Png   PNG compression settings only
#include "capture_run.h"
#include "child_process.h"
#include "ffmpeg_sink.h"
#include "headless_demo.h"
#include "image_png.h"
#include "png_sinks.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kFps = 60;

// Never less than 1: text that is not a number reads as 0 and is raised to 1, which matters
// because RunCase divides by this count.
std::int64_t FramesToRun() {
    const char* frames = std::getenv("CAPTURE_BENCH_FRAMES");
    return frames != nullptr ? std::max(1, std::atoi(frames)) : 600;
}

// Adds up the time of all threads of this process, so with worker threads it can exceed the wall
// time. A child process such as ffmpeg is not included.
double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Clears what an earlier run left under the same name, file or directory, so the caller gets a
// path where nothing exists yet. Both PNG sequence cases use "frames", so the second removes the
// pictures of the first.
fs::path Scratch(const std::string& name) {
    const fs::path path = fs::temp_directory_path() / ("capture-bench-" + name);
    fs::remove_all(path);
    return path;
}

// Takes the pictures and drops them: rendering and read-back alone.
class DiscardSink final : public capture::FrameSink {
public:
    bool Begin(std::string*) override { return true; }
    // Gives back the picture that Write kept last, so its memory can go round again instead of
    // being allocated for each frame. Before the first Write this is an empty image.
    gpu::Image AcquirePicture() override { return std::move(m_spare); }
    bool Write(std::int64_t, gpu::Image picture, std::span<const std::int16_t>, std::string*) override {
        m_spare = std::move(picture);
        return true;
    }
    bool Finish(std::string*) override { return true; }
    double EncodingSeconds() const override { return 0.0; }

private:
    gpu::Image m_spare;
};

enum Output { kDiscard, kPngSerial, kPngOverlapped, kVideo };

// Runs one whole capture per iteration into the chosen sink. Only RunCapture is timed; starting
// the demo, making the sink and filling the counters happen while the timer is paused.
void RunCase(benchmark::State& state, Output output) {
    const std::int64_t frames = FramesToRun();
    for (auto _ : state) {
        state.PauseTiming();
        capture::HeadlessDemo demo;
        std::string error;
        if (!demo.Start({kWidth, kHeight, false}, &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        std::unique_ptr<capture::FrameSink> sink;
        // hardware_concurrency may return 0 when the number is not known. At least 1 is needed
        // here, since 0 is what the serial case passes to compress in the capturing thread.
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        switch (output) {
        case kDiscard:
            sink = std::make_unique<DiscardSink>();
            break;
        case kPngSerial:
            sink = std::make_unique<capture::SequenceSink>(Scratch("frames"), 44100, 0);
            break;
        case kPngOverlapped:
            sink = std::make_unique<capture::SequenceSink>(Scratch("frames"), 44100, cores);
            break;
        case kVideo: {
            const auto ffmpeg = capture::FindOnPath("ffmpeg");
            if (!ffmpeg) {
                state.SkipWithError("no ffmpeg");
                return;
            }
            sink = std::make_unique<capture::FfmpegSink>(*ffmpeg, Scratch("video.mp4"),
                                                         capture::VideoFormat{kWidth, kHeight, kFps, 44100});
            break;
        }
        }
        // Read after the demo has started and the sink exists, so process_cpu_ms covers the
        // capture and not the set-up.
        const double cpuStart = ProcessCpuSeconds();
        state.ResumeTiming();
        const capture::CaptureResult result = capture::RunCapture(demo, *sink, {0, frames}, kFps, {});
        state.PauseTiming();
        const double cpu = ProcessCpuSeconds() - cpuStart;
        if (result.outcome != capture::CaptureOutcome::Done) {
            state.SkipWithError(result.error.c_str());
            return;
        }
        const capture::CaptureTimes& t = result.times;
        // Turns a total in seconds into milliseconds per frame: 12 s over 600 frames gives 1000 x
        // 12 / 600 = 20 ms, which frames/s shows as 50.
        const auto perFrame = [&](double seconds) { return 1e3 * seconds / static_cast<double>(frames); };
        state.counters["frames/s"] = static_cast<double>(frames) / t.wall;
        state.counters["ms/frame"] = perFrame(t.wall);
        state.counters["tick_ms"] = perFrame(t.frames);
        state.counters["readback_ms"] = perFrame(t.readBack);
        state.counters["audio_ms"] = perFrame(t.audio);
        state.counters["wait_ms"] = perFrame(t.waiting);
        state.counters["handover_ms"] = perFrame(t.handOver);
        state.counters["finish_ms"] = perFrame(t.finishing);
        state.counters["encode_cpu_ms"] = perFrame(t.encoding);
        state.counters["process_cpu_ms"] = perFrame(cpu);
        demo.Stop();
        // The timer has to be running again before the next pass, which begins by pausing it.
        state.ResumeTiming();
    }
}

void BM_RenderAndReadBack(benchmark::State& state) {
    RunCase(state, kDiscard);
}
void BM_PngSequenceSerial(benchmark::State& state) {
    RunCase(state, kPngSerial);
}
void BM_PngSequenceOverlapped(benchmark::State& state) {
    RunCase(state, kPngOverlapped);
}
void BM_Video(benchmark::State& state) {
    RunCase(state, kVideo);
}

// One iteration is already a run of many frames, so each case is done once. Real time is reported
// because the main thread's CPU time would miss the work of the worker threads and of ffmpeg.
BENCHMARK(BM_RenderAndReadBack)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_PngSequenceSerial)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_PngSequenceOverlapped)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_Video)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// One frame of the demo at 10 s (planet and stars), compressed as a sequence and as a snapshot.
const gpu::Image& DemoFrame() {
    // Rendered once, on the first call, and shared by both compression settings, so they work on
    // the same pixels. If the demo does not start, the image stays empty.
    static const gpu::Image picture = [] {
        capture::HeadlessDemo demo;
        std::string error;
        gpu::Image image;
        if (demo.Start({kWidth, kHeight, false}, &error)) {
            // Holds on to the picture it is given, so that it outlives the capture and can be
            // moved out below. It has no spare to offer, hence the empty image from
            // AcquirePicture.
            struct Keep final : capture::FrameSink {
                gpu::Image kept;
                bool Begin(std::string*) override { return true; }
                gpu::Image AcquirePicture() override { return {}; }
                bool Write(std::int64_t, gpu::Image p, std::span<const std::int16_t>, std::string*) override {
                    kept = std::move(p);
                    return true;
                }
                bool Finish(std::string*) override { return true; }
                double EncodingSeconds() const override { return 0.0; }
            } keep;
            // The range ends before its second number, so this writes frame 100 alone; at 10
            // frames per second that is 100 / 10 = 10 s into the demo.
            capture::RunCapture(demo, keep, {100, 101}, 10, {});
            image = std::move(keep.kept);
        }
        return image;
    }();
    return picture;
}

// The argument of each registered case is the compression setting as an integer. Every pass writes
// the same picture to the same path, so the size read at the end is that of one file, not a sum.
void BM_PngCompression(benchmark::State& state) {
    const gpu::Image& picture = DemoFrame();
    const fs::path file = Scratch("compression.png");
    const auto compression = static_cast<png_file::Compression>(state.range(0));
    std::string error;
    for (auto _ : state) {
        png_file::WriteImage(file, picture, compression, &error);
    }
    state.SetLabel(compression == png_file::Compression::Fast ? "sequence" : "snapshot");
    state.counters["bytes"] = static_cast<double>(fs::file_size(file));
}
BENCHMARK(BM_PngCompression)
    ->Arg(static_cast<int>(png_file::Compression::Fast))
    ->Arg(static_cast<int>(png_file::Compression::Small))
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
