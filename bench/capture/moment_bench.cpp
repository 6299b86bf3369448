// How quickly any moment is reached with its exact state, at 1280 x 720 on this machine:
//   1. a seek to 59 s (3,540 frames through their updates, then the moment's frame drawn and read
//      back), in demo-debug's way;
//   2. `demo-capture --snapshot 55` as a user runs it, start-up included, and whether its picture
//      is the one a capture that draws every frame writes;
//   3. the frames a second while the timeline is dragged back and forth across the minute (the
//      overlay's files are read from the working directory: run it from build/run).
//
//   cd build/run && ../bench/capture/moment_bench [runs]
#include "HUD/hud_text.h"
#include "app/application.h"
#include "app/demo_host.h"
#include "app/demo_moments.h"
#include "app/demo_settings.h"
#include "capture_run.h"
#include "frame_timing.h"
#include "headless_demo.h"
#include "image_png.h"
#include "render/graphics_device.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kFps = 60;

double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

bool Start(capture::HeadlessDemo& demo, bool overlay) {
    std::string error;
    if (!demo.Start({kWidth, kHeight, overlay}, &error)) {
        std::fprintf(stderr, "moment_bench: %s\n", error.c_str());
        return false;
    }
    DemoHost& host = *demo.Host();
    host.m_moments = std::make_unique<DemoMoments>(*host.m_application);
    return demo.RunFrame(0, 0, &error);
}

void SeekTo59(int runs) {
    capture::HeadlessDemo demo;
    if (!Start(demo, false)) {
        return;
    }
    std::vector<double> updates;
    std::vector<double> whole;
    std::string error;
    gpu::Image picture;
    for (int run = 0; run < runs; ++run) {
        // From the start each time, as a seek back from a later moment goes.
        const Clock::time_point start = Clock::now();
        demo.Host()->SeekToFrame(3540);
        updates.push_back(Since(start));
        demo.RunFrame(1, 0, &error);
        demo.ReadPicture(&picture, &error);
        whole.push_back(Since(start));
    }
    std::printf("seek to 59 s: updates %.1f ms, with the frame drawn and read back %.1f ms (median of %d)\n",
                Median(updates) * 1e3, Median(whole) * 1e3, runs);
    demo.Host()->m_moments.reset();
}

gpu::Image DrawnReference(std::int64_t frame) {
    capture::HeadlessDemo demo;
    std::string error;
    gpu::Image picture;
    if (!demo.Start({kWidth, kHeight, false}, &error)) {
        return picture;
    }
    for (std::int64_t k = 0; k <= frame; ++k) {
        demo.RunFrame(k, capture::FrameTime(k, kFps), &error);
    }
    demo.ReadPicture(&picture, &error);
    return picture;
}

void Snapshot55(int runs) {
    const std::filesystem::path output = std::filesystem::temp_directory_path() / "moment-bench-55.png";
    const std::string command = std::string(DEMO_CAPTURE_PROGRAM) + " --snapshot 55 -o " + output.string() +
                                " > /dev/null 2>&1";
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const Clock::time_point start = Clock::now();
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "moment_bench: %s failed\n", command.c_str());
            return;
        }
        times.push_back(Since(start));
    }
    gpu::Image written;
    const bool read = png_file::ReadImage(output.string(), &written);
    const gpu::Image reference = DrawnReference(capture::FrameShownAt(55 * capture::kMicrosecondsPerSecond, kFps));
    // The file keeps what a window shows: the colours, not the alpha channel.
    bool same = read && !reference.pixels.empty() && written.width == reference.width &&
                written.height == reference.height && written.pixels.size() == reference.pixels.size();
    for (std::size_t i = 0; same && i < written.pixels.size(); ++i) {
        same = i % 4 == 3 || written.pixels[i] == reference.pixels[i];
    }
    std::printf("demo-capture --snapshot 55: %.2f s (median of %d), %s\n", Median(times), runs,
                same ? "the same pixels as drawing every frame" : "NOT the pixels of drawing every frame");
    std::filesystem::remove(output);
}

void Dragging(int sweeps) {
    capture::HeadlessDemo demo;
    if (!Start(demo, true)) {
        return;
    }
    Application& app = *demo.Host()->m_application;
    if (app.m_hudText == nullptr || !app.m_hudText->IsReady()) {
        std::fprintf(stderr, "moment_bench: the overlay's files are not here; run it from build/run\n");
        return;
    }
    Settings().debugKeys = true;
    app.m_hudText->m_timeline = std::make_unique<TimelineBar>();
    app.m_hudText->m_timeline->Create(app.m_graphics->m_device, kWidth, kHeight);
    const TimelineGeometry geometry = app.m_hudText->m_timeline->Geometry();
    SetCurrentHost(demo.Host());
    std::string error;
    const auto send = [&](platform::MessageKind kind, int x) {
        platform::Message message{kind, 0};
        message.x = x;
        message.y = (geometry.top + geometry.bottom) / 2;
        DemoWindowProcedure(message);
        demo.RunFrame(1, 0, &error);
    };
    gpu::Image picture;
    send(platform::MessageKind::PointerDown, geometry.left);
    // Ten pixels a frame, right across and back: every frame a new moment.
    int frames = 0;
    const Clock::time_point start = Clock::now();
    for (int sweep = 0; sweep < sweeps; ++sweep) {
        for (int x = geometry.left; x <= geometry.right; x += 10) {
            send(platform::MessageKind::PointerMove, sweep % 2 == 0 ? x : geometry.right - (x - geometry.left));
            ++frames;
        }
    }
    // The last picture is finished before the clock stops.
    demo.ReadPicture(&picture, &error);
    const double seconds = Since(start);
    send(platform::MessageKind::PointerUp, geometry.left);
    std::printf("dragging the timeline: %.1f frames/s (%d frames, every one a new moment)\n", frames / seconds,
                frames);
    SetCurrentHost(nullptr);
    demo.Host()->m_moments.reset();
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    SeekTo59(runs);
    Snapshot55(std::max(1, runs / 2));
    Dragging(2);
    return 0;
}
