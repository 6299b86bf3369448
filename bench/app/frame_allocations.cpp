// Heap allocations made by the demo's frames once warm, counted by the allocation counter around
// each frame tick: at a few moments of the timeline (three warm-up frames, then a second of frames
// at 60 per second) and, with --minute, every frame of the whole run after its first second. Needs
// no Google Benchmark, so the Windows build has it too; with --window the demo runs on its own
// window and message loop as the executable does (that needs a display; with --minute the demo
// starts twice, so one that does not reset when its last client leaves: own_display.sh's).
// Usage: frame_allocations [--window] [--minute] [width height]
#include "support/allocation_counter.h"
#include "app/application.h"
#include "app/demo_host.h"
#include "audio/audio_visual_sync.h"
#include "render/graphics_device.h"
#include "stepped_demo.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kWarmUpFrames = 3;
constexpr int kMeasuredFrames = 60;
// The moments the Windows and Linux pictures are compared at: both scenes, the ships, the fades.
constexpr double kMoments[] = {2, 8, 20, 35, 46, 55};

struct Count {
    long total = 0;
    long most = 0;
    int frames = 0;
    int framesThatAllocated = 0;

    void Add(long allocations) {
        total += allocations;
        most = std::max(most, allocations);
        ++frames;
        framesThatAllocated += allocations != 0 ? 1 : 0;
    }
    void Add(const Count& other) {
        total += other.total;
        most = std::max(most, other.most);
        frames += other.frames;
        framesThatAllocated += other.framesThatAllocated;
    }
};

// Runs frames while `more` holds, counting each frame's allocations. False when the demo ended.
template <typename More>
bool CountFrames(SteppedDemo& demo, Count& count, More more) {
    while (more()) {
        const long before = AllocationCount();
        const bool running = demo.Frame();
        count.Add(AllocationCount() - before);
        if (!running) {
            return false;
        }
    }
    return true;
}

void Report(const char* what, const Count& count) {
    std::printf("%s: %.2f allocations per frame over %d frames (%d frames allocated, at most %ld in one)\n", what,
                count.frames != 0 ? static_cast<double>(count.total) / count.frames : 0.0, count.frames,
                count.framesThatAllocated, count.most);
}

// Counts the frames at each moment of kMoments, on one run of the demo. False when it did not start.
bool MeasureMoments(int width, int height, SteppedDemo::Output output) {
    SteppedDemo demo(width, height, output);
    if (!demo.Ok()) {
        std::fprintf(stderr, "the demo did not start\n");
        return false;
    }
    std::printf("%s, %d x %d, renderer %s\n", output == SteppedDemo::Output::Window ? "window" : "headless", width,
                height, demo.Host().m_application->m_graphics->m_device->GetRendererName());
    Count all;
    for (const double moment : kMoments) {
        demo.RunTo(moment);
        int warmUp = kWarmUpFrames;
        int measured = kMeasuredFrames;
        Count count;
        if (!CountFrames(demo, count, [&] { return warmUp-- > 0; })) {
            break;
        }
        count = Count{};
        const bool running = CountFrames(demo, count, [&] { return measured-- > 0; });
        char what[32];
        std::snprintf(what, sizeof what, "at %.0f s", moment);
        Report(what, count);
        all.Add(count);
        if (!running) {
            break;
        }
    }
    Report("all moments", all);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    SteppedDemo::Output output = SteppedDemo::Output::Headless;
    bool minute = false;
    int size[2] = {1280, 720};
    int sizes = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--window") == 0) {
            output = SteppedDemo::Output::Window;
        } else if (std::strcmp(argv[i], "--minute") == 0) {
            minute = true;
        } else if (sizes < 2 && std::atoi(argv[i]) > 0) {
            size[sizes++] = std::atoi(argv[i]);
        } else {
            std::fprintf(stderr, "usage: %s [--window] [--minute] [width height]\n", argv[0]);
            return 2;
        }
    }
    if (!MeasureMoments(size[0], size[1], output)) {
        return 1;
    }
    if (minute) {
        SteppedDemo whole(size[0], size[1], output);
        if (!whole.Ok()) {
            return 1;
        }
        whole.RunTo(1.0);
        Count count;
        CountFrames(whole, count, [&] { return whole.Clock().m_demoTime < kDemoLength; });
        Report("the whole minute after its first second", count);
    }
    return 0;
}
