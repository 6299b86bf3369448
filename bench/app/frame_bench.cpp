// The whole demo's frame as the frame tick runs it (clock advance, every component's update and
// draw, the fade, the present), on the headless context after the real start-up, with the demo
// clock stepped by exactly 1/60 s per frame. Per frame: the wall time until the software renderer
// has finished the image (read back), the CPU time of the demo's thread inside the frame tick (our
// code and the driver's work on that thread), the CPU time of the whole process (the renderer's
// threads included) and the heap allocations made inside the frame tick. With `watch` 1 the frame is
// demo-debug's with its live authoring on (the shader and content files watched, nothing changing);
// both variants take the waiting messages first, as the message loop does.
#include "support/allocation_counter.h"
#include "app/application.h"
#include "app/live_authoring.h"
#include "app/live_content_files.h"
#include "platform/message_pump.h"
#include "render/graphics_device.h"
#include "stepped_demo.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

double CpuMilliseconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

// The demo started headless at a size; Finish waits for the renderer by reading the image back.
class HeadlessDemo : public SteppedDemo {
public:
    HeadlessDemo(int width, int height) : SteppedDemo(width, height) {}

    void Finish() { Host().m_application->m_graphics->m_swapChain->ReadBackPresented(&m_image); }

private:
    gpu::Image m_image;
};

// A working directory with the files demo-debug watches (the shader files, a dat/ folder), for the
// time the variant with the watch runs.
class WatchedFolder {
public:
    WatchedFolder() : m_previous(std::filesystem::current_path()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "frame-bench-XXXXXX").string();
        m_path = ::mkdtemp(pattern.data());
        std::filesystem::current_path(m_path);
        std::filesystem::create_directories("dat/models");
        for (const std::string& path : LiveShaderPaths()) {
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            std::filesystem::copy_file(std::filesystem::path(DEMO_SOURCE_DIR) / path, path);
        }
    }
    ~WatchedFolder() {
        std::filesystem::current_path(m_previous);
        std::filesystem::remove_all(m_path);
    }

private:
    std::filesystem::path m_previous;
    std::filesystem::path m_path;
};

void BM_WholeDemoFrame(benchmark::State& state) {
    const bool watch = state.range(3) != 0;
    std::unique_ptr<WatchedFolder> folder = watch ? std::make_unique<WatchedFolder>() : nullptr;
    HeadlessDemo demo(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (!demo.Ok()) {
        state.SkipWithError("the demo did not start");
        return;
    }
    if (watch) {
        LayContentFolderOverArchive();
        demo.Host().m_liveAuthoring = new LiveAuthoring(*demo.Host().m_application);
        demo.Host().m_liveAuthoring->Start();
    }
    platform::Message message;
    demo.RunTo(static_cast<double>(state.range(2)));
    for (int i = 0; i < 3; ++i) {
        demo.Frame();
        demo.Finish();
    }
    long allocations = 0;
    double threadCpuMs = 0.0;
    double processCpuMs = 0.0;
    for (auto _ : state) {
        const long allocationsBefore = AllocationCount();
        const double processStart = CpuMilliseconds(CLOCK_PROCESS_CPUTIME_ID);
        const double threadStart = CpuMilliseconds(CLOCK_THREAD_CPUTIME_ID);
        platform::PeekAndDispatchMessage(message);
        demo.Frame();
        threadCpuMs += CpuMilliseconds(CLOCK_THREAD_CPUTIME_ID) - threadStart;
        allocations += AllocationCount() - allocationsBefore;
        demo.Finish();
        processCpuMs += CpuMilliseconds(CLOCK_PROCESS_CPUTIME_ID) - processStart;
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["demo_time_s"] = demo.Clock().m_demoTime;
    state.counters["thread_cpu_ms"] = threadCpuMs / n;
    state.counters["process_cpu_ms"] = processCpuMs / n;
    state.counters["allocations_per_frame"] = static_cast<double>(allocations) / n;
}
// At 12 s (planet and moon, the fade's small rest still drawn) and at 40 s (a ship passing close).
BENCHMARK(BM_WholeDemoFrame)
    ->Args({1280, 720, 12, 0})
    ->Args({1280, 720, 12, 1})
    ->Args({1280, 720, 40, 0})
    ->Args({1280, 720, 40, 1})
    ->Args({1920, 1080, 12, 0})
    ->Args({1920, 1080, 40, 0})
    ->ArgNames({"width", "height", "at_s", "watch"})
    ->Iterations(120)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

// With a frame count as its only argument: start at 1280 x 720, run to 40 s, say so on standard
// error with the time taken, then run that many frames and stop. For a profiler started with a
// delay (perf record -D), so that only the steady frames are sampled.
int main(int argc, char** argv) {
    if (argc == 2 && argv[1][0] != '-') {
        const auto start = std::chrono::steady_clock::now();
        HeadlessDemo demo(1280, 720);
        demo.RunTo(40.0);
        const auto ready = std::chrono::steady_clock::now() - start;
        std::fprintf(stderr, "steady after %lld ms\n",
                     static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(ready).count()));
        for (int i = std::atoi(argv[1]); i > 0; --i) {
            demo.Frame();
            demo.Finish();
        }
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
