#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// What the end-to-end tests need around a running demo: a run folder, the process, its windows
// (found with xdotool) and screenshots of the whole screen.
namespace end_to_end {

using Clock = std::chrono::steady_clock;

// A fresh working directory holding what the demo reads from disk (the overlay's shader and font
// files) and links to both executables, as scripts/stage.sh arranges build/run.
class RunFolder {
public:
    RunFolder();
    ~RunFolder();
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    const std::string& Path() const { return m_path; }
    std::string Read(const std::string& name) const;

private:
    std::string m_path;
};

class DemoProcess {
public:
    // Starts `executable` ("demo" or "demo-debug") in `folder`, its output in demo-output.txt there.
    DemoProcess(const RunFolder& folder, const std::string& executable);
    ~DemoProcess();
    DemoProcess(const DemoProcess&) = delete;
    DemoProcess& operator=(const DemoProcess&) = delete;

    int Pid() const { return m_pid; }
    // The exit code once the process has ended within `timeout`; none if it is still running (or
    // ended by a signal, then -signal).
    std::optional<int> WaitExit(std::chrono::milliseconds timeout);
    bool Running();

private:
    int m_pid = -1;
    std::optional<int> m_status;
};

// Windows of process `pid` titled exactly `title`.
std::vector<unsigned long> FindWindows(int pid, const std::string& title);
// The first such window within `timeout`, or none.
std::optional<unsigned long> WaitForWindow(int pid, const std::string& title,
                                           std::chrono::milliseconds timeout);
// Gives the window the keyboard focus and types the keys (xdotool key names) into it.
void PressKeys(unsigned long window, const std::string& keys);
// Asks the window to close, as a window manager does when its close button is clicked.
void RequestClose(unsigned long window);
struct Geometry {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
Geometry WindowGeometry(unsigned long window);

// Opens and closes `count` connections to the display one after another, each the only client
// while it lasts, as a program that starts and stops its window system more than once does.
// How many of them the server refused.
int RefusedReconnections(int count);

// The whole screen, 8-bit RGB rows top first.
struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;

    // Mean of (r + g + b) / 3 over the screen, 0 to 255.
    double MeanBrightness() const;
    // Share of pixels that are clearly red-brown (the planet's colour), 0 to 1.
    double PlanetShare() const;
    // Share of pixels brighter than `level` in every channel (stars and lit hulls), 0 to 1.
    double BrightShare(int level) const;
    bool SavePng(const std::string& path) const;
};
Screenshot TakeScreenshot();

// Screenshots every half second until one satisfies `ready`, for at most `timeout`. The demo takes
// one message per frame, and a software renderer on a busy machine draws only a few frames a
// second, so what a key does may take a while to show.
template <class Ready>
std::optional<Screenshot> WaitForShot(Ready ready, std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
    const Clock::time_point end = Clock::now() + timeout;
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        Screenshot shot = TakeScreenshot();
        if (!shot.rgb.empty() && ready(shot)) {
            return shot;
        }
    } while (Clock::now() < end);
    return std::nullopt;
}

// Waits until the demo's first frames show: the fade-in, started by the first present, lifts the
// black. False when nothing was shown within `timeout`.
bool WaitForFirstPicture(std::chrono::milliseconds timeout = std::chrono::seconds(90));

// The folder where the tests leave their screenshots for a person to look at.
std::string ScreenshotFolder();

} // namespace end_to_end
