// Reads standard input at a fixed number of bytes per second, as a sound card takes its samples,
// and throws the bytes away. Under Wine, ALSA's file plugin writes what waveOut plays into a pipe
// that this reads: the pipe fills and blocks the writer, so waveOut plays in real time on a machine
// without a sound card (ALSA's null device takes everything at once).
//
//   paced_reader [bytes per second]      (default 176400: 44100 Hz, 16-bit stereo)
#include <chrono>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
    const double rate = argc > 1 ? std::atof(argv[1]) : 176400.0;
    if (rate <= 0.0) {
        std::fprintf(stderr, "paced_reader: the rate must be a positive number of bytes per second\n");
        return 2;
    }
    // Small steps, so the writer's blocks are taken as a device takes them, period by period.
    constexpr auto kStep = std::chrono::milliseconds(5);
    const auto start = std::chrono::steady_clock::now();
    std::vector<char> buffer(1 << 16);
    double taken = 0.0;
    for (auto next = start + kStep;; next += kStep) {
        std::this_thread::sleep_until(next);
        const double due = rate * std::chrono::duration<double>(next - start).count();
        while (taken + 1.0 <= due) {
            const auto want = static_cast<std::size_t>(std::min<double>(due - taken, static_cast<double>(buffer.size())));
            const std::size_t got = std::fread(buffer.data(), 1, want, stdin);
            if (got == 0) {
                return 0; // the writer closed the pipe
            }
            taken += static_cast<double>(got);
        }
    }
}
