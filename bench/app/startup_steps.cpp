// The demo's start-up from "Demo" to the first presented frame, step by step as its own timeline
// records it: the median of each step over several start-ups in one process, at the size
// startup_bench measures (windowed, no vertical sync). The same table as startup_bench's demo part,
// without its floor and limit programs, so that it needs nothing the Windows build lacks.
//
// Needs a display that does not reset when its last client leaves (see startup_bench):
//   tests/app/end_to_end/own_display.sh 1920x1080 build/bench/app/startup_steps [runs]
// (under Wine: wine build/windows/bench/app/startup_steps.exe [runs]; docs/windows.md has the whole line).
#include "demo_startup.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    StartLikeTheDemo(argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    UseStartupSettings();
    std::vector<Steps> demo;
    for (int i = 0; i < runs; ++i) {
        demo.push_back(DemoStartUp());
    }
    Print("demo: from \"Demo\" to the first presented frame", demo);
    return 0;
}
