/*
 * Runs a demo executable as a child process in a temporary folder and watches it from outside,
 * through the X server and command-line tools. A RunFolder comes first and has to outlast the
 * DemoProcess made from it, because the child works and writes its output there. The process id
 * leads to a window id through FindWindows, and that id is what the key, close and geometry
 * functions take. Screenshots need neither: they cover the root window and are reduced to means
 * and shares a test can compare. Waits poll against a steady-clock deadline.
 */
#include "support/demo_process.h"

#include <X11/Xlib.h>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace end_to_end {
namespace {

namespace fs = std::filesystem;

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) {
        throw std::runtime_error(std::string(name) + " is not set (run the tests through ctest)");
    }
    return value;
}

// Collects only what the command writes to standard output, so callers redirect standard error
// themselves. The exit status is dropped: a command that failed silently and a pipe that could not
// be opened both give an empty string.
std::string Capture(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return output;
    }
    std::array<char, 4096> buffer{};
    std::size_t read = 0;
    while ((read = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        output.append(buffer.data(), read);
    }
    pclose(pipe);
    return output;
}

} // namespace

RunFolder::RunFolder() {
    const fs::path build = Environment("DEMO_BUILD_DIR");
    const fs::path source = Environment("DEMO_SOURCE_DIR");
    // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
    // string, and afterwards it holds the real path.
    std::string pattern = (fs::temp_directory_path() / "demo-run-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a run folder");
    }
    m_path = pattern;
    const fs::path run = m_path;
    fs::create_symlink(build / "demo", run / "demo");
    fs::create_symlink(build / "demo-debug", run / "demo-debug");
    fs::create_directories(run / "source" / "HUD");
    for (const char* shader : {"font.vs", "font.ps"}) {
        fs::create_symlink(source / "source" / "HUD" / shader, run / "source" / "HUD" / shader);
    }
    // A real directory with only the font folder linked into it, so a file created directly in
    // data stays inside the run folder.
    fs::create_directories(run / "data");
    fs::create_directory_symlink(build / "data" / "font", run / "data" / "font");
}

RunFolder::~RunFolder() {
    // The error_code overload keeps the destructor from throwing. remove_all deletes symbolic
    // links without following them, so the build and source trees stay untouched.
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

std::string RunFolder::Read(const std::string& name) const {
    // A file that cannot be opened yields an empty string, the same as an empty file.
    std::ifstream file(fs::path(m_path) / name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

DemoProcess::DemoProcess(const RunFolder& folder, const std::string& executable) {
    // The strings are built before the fork, so the child makes nothing but plain system calls
    // until it becomes the demo.
    const std::string directory = folder.Path();
    const std::string program = directory + "/" + executable;
    const std::string output = directory + "/demo-output.txt";
    m_pid = fork();
    if (m_pid == 0) {
        // Appending keeps the output of an earlier process started in the same folder.
        const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
            close(fd);
        }
        if (chdir(directory.c_str()) != 0) {
            _exit(127);
        }
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit skips the exit handlers and buffered output
        // inherited from the test program; the code 127 then comes back through WaitExit.
        _exit(127);
    }
}

DemoProcess::~DemoProcess() {
    // SIGKILL cannot be caught, and the wait that follows collects the dead child so that no
    // zombie remains.
    if (Running()) {
        kill(m_pid, SIGKILL);
        WaitExit(std::chrono::seconds(5));
    }
}

std::optional<int> DemoProcess::WaitExit(std::chrono::milliseconds timeout) {
    const Clock::time_point end = Clock::now() + timeout;
    // waitpid hands out a child's status only once, so it is kept in m_status and later calls
    // return it without asking again.
    while (!m_status) {
        int status = 0;
        const pid_t done = waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid) {
            // An exit code of 3 is stored as 3, a death by signal 11 as -11.
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
            break;
        }
        // Tested after waitpid, so a timeout of zero still looks once; Running depends on that.
        if (Clock::now() >= end) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return m_status;
}

bool DemoProcess::Running() {
    // A failed fork leaves m_pid at -1, which waitpid would take to mean any child, so the sign is
    // tested first.
    return m_pid > 0 && !WaitExit(std::chrono::milliseconds(0));
}

std::vector<unsigned long> FindWindows(int pid, const std::string& title) {
    std::istringstream ids(Capture("xdotool search --onlyvisible --pid " + std::to_string(pid) +
                                   " --name '^" + title + "$' 2>/dev/null"));
    std::vector<unsigned long> windows;
    unsigned long id = 0;
    while (ids >> id) {
        windows.push_back(id);
    }
    return windows;
}

std::optional<unsigned long> WaitForWindow(int pid, const std::string& title,
                                           std::chrono::milliseconds timeout) {
    const Clock::time_point end = Clock::now() + timeout;
    // The search runs at least once, even with a timeout of zero.
    do {
        const std::vector<unsigned long> windows = FindWindows(pid, title);
        if (!windows.empty()) {
            return windows.front();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (Clock::now() < end);
    return std::nullopt;
}

void PressKeys(unsigned long window, const std::string& keys) {
    const std::string id = std::to_string(window);
    // --sync holds the keys back until the window has the focus; otherwise the first ones could go
    // to another window.
    Capture("xdotool windowfocus --sync " + id + " key --delay 80 " + keys + " 2>&1");
}

void RequestClose(unsigned long window) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    // Format 32 says that the data is read as longs, hence data.l. With an empty event mask the
    // server delivers the event to the client that created the window.
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    // Closing the connection also flushes it, which sends the queued event.
    XCloseDisplay(display);
}

Geometry WindowGeometry(unsigned long window) {
    Geometry geometry;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return geometry;
    }
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) != 0) {
        Window child = 0;
        // The attributes give a position relative to the parent, which may be a window manager's
        // frame. Translating the window's own origin to the root gives its place on the screen.
        XTranslateCoordinates(display, window, attributes.root, 0, 0, &geometry.x, &geometry.y, &child);
        geometry.width = attributes.width;
        geometry.height = attributes.height;
    }
    XCloseDisplay(display);
    return geometry;
}

int RefusedReconnections(int count) {
    int refused = 0;
    for (int i = 0; i < count; ++i) {
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr) {
            ++refused;
            continue;
        }
        XCloseDisplay(display);
    }
    return refused;
}

double Screenshot::MeanBrightness() const {
    double sum = 0.0;
    for (const std::uint8_t value : rgb) {
        // Averaging all bytes equals averaging (r + g + b) / 3 per pixel: 30, 60, 90 gives 60
        // either way.
        sum += value;
    }
    return rgb.empty() ? 0.0 : sum / static_cast<double>(rgb.size());
}

double Screenshot::PlanetShare() const {
    std::size_t count = 0;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
        const int r = rgb[i];
        const int g = rgb[i + 1];
        const int b = rgb[i + 2];
        // For example, (90, 60, 40) counts, since 90 exceeds 40, 72 and 55; (90, 80, 40) does not,
        // since 90 is below 92.
        count += (r > 40 && r > g + 12 && r > b + 15) ? 1 : 0;
    }
    return rgb.empty() ? 0.0 : static_cast<double>(count) / static_cast<double>(rgb.size() / 3);
}

double Screenshot::BrightShare(int level) const {
    std::size_t count = 0;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
        count += (rgb[i] > level && rgb[i + 1] > level && rgb[i + 2] > level) ? 1 : 0;
    }
    return rgb.empty() ? 0.0 : static_cast<double>(count) / static_cast<double>(rgb.size() / 3);
}

bool Screenshot::SavePng(const std::string& path) const {
    const std::string raw = path + ".rgb";
    {
        // The inner scope closes the file, so that all bytes are on disk before convert reads
        // them.
        std::ofstream file(raw, std::ios::binary);
        file.write(reinterpret_cast<const char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
    }
    const std::string command = "convert -size " + std::to_string(width) + "x" + std::to_string(height) +
                                " -depth 8 rgb:'" + raw + "' '" + path + "'";
    const bool ok = std::system(command.c_str()) == 0;
    std::remove(raw.c_str());
    return ok;
}

Screenshot TakeScreenshot() {
    Screenshot shot;
    std::istringstream size(Capture("xdotool getdisplaygeometry"));
    size >> shot.width >> shot.height;
    const std::string pixels = Capture("import -silent -window root -depth 8 rgb:- 2>/dev/null");
    // A 1280 x 720 screen must give 2,764,800 bytes. On any other length rgb stays empty, which
    // WaitForShot takes as no picture yet.
    if (shot.width > 0 && pixels.size() == static_cast<std::size_t>(shot.width) * shot.height * 3) {
        shot.rgb.assign(pixels.begin(), pixels.end());
    }
    return shot;
}

std::string ScreenshotFolder() {
    // Placed in the build directory and not in a run folder, so the pictures outlast the run.
    const fs::path folder = fs::path(Environment("DEMO_BUILD_DIR")) / "e2e";
    fs::create_directories(folder);
    return folder.string();
}

bool WaitForFirstPicture(std::chrono::milliseconds timeout) {
    // A black screen has a mean of 0. On 1280 x 720, about 1,808 fully white pixels are enough to
    // pass 0.5.
    return WaitForShot([](const Screenshot& shot) { return shot.MeanBrightness() > 0.5; }, timeout).has_value();
}

} // namespace end_to_end
