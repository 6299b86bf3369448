/*
 * Finds programs, runs them with chosen descriptors connected to ours, and collects their exit
 * code and processor time. Pipe ends are created close-at-exec, and the dup2 steps in Start make
 * the copies a child does receive, so a child does not hold our ends open by accident.
 * RunForOutput shows the whole order: make the pipe, start the child, close our copy of its end,
 * read to the end, then wait.
 */
#include "child_process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program; Start passes it on so the child gets our
// environment.
extern char** environ;

namespace capture {
namespace {

// Descriptors we hand out sit above this, so a dup2 onto 0, 1, 2 or 3 never meets itself (which would
// keep the close-at-exec flag).
constexpr int kFirstPrivateDescriptor = 10;

// Takes over the descriptor: the original is closed even when the copy fails, and the result is
// then -1.
int MoveAbove(int descriptor) {
    const int moved = fcntl(descriptor, F_DUPFD_CLOEXEC, kFirstPrivateDescriptor);
    close(descriptor);
    return moved;
}

double Seconds(const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) * 1e-6;
}

} // namespace

std::optional<std::filesystem::path> FindOnPath(std::string_view name) {
    // As in a shell, a name with a slash is a path of its own and is not searched for.
    if (name.find('/') != std::string_view::npos) {
        return access(std::string(name).c_str(), X_OK) == 0 ? std::optional(std::filesystem::path(name))
                                                            : std::nullopt;
    }
    const char* path = std::getenv("PATH");
    std::string_view directories = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        const auto colon = directories.find(':');
        std::string_view directory = directories.substr(0, colon);
        // An empty entry means the current directory: "/usr/bin::/opt" tries /usr/bin, then ".",
        // then /opt. For the last entry `colon` is npos and substr takes the whole rest.
        const std::filesystem::path candidate =
            std::filesystem::path(directory.empty() ? "." : directory) / name;
        std::error_code ignored;
        // Directories can pass the X_OK test as well, so they are ruled out separately.
        if (access(candidate.c_str(), X_OK) == 0 && !std::filesystem::is_directory(candidate, ignored)) {
            return candidate;
        }
        if (colon == std::string_view::npos) {
            return std::nullopt;
        }
        directories.remove_prefix(colon + 1);
    }
}

bool MakePipe(int* readEnd, int* writeEnd) {
    int ends[2];
    // Setting the flag at creation leaves no moment in which a child spawned by another thread
    // could inherit an end. A stray write end would keep the reader from ever seeing the end of
    // the data.
    if (pipe2(ends, O_CLOEXEC) != 0) {
        return false;
    }
    *readEnd = MoveAbove(ends[0]);
    *writeEnd = MoveAbove(ends[1]);
    if (*readEnd < 0 || *writeEnd < 0) {
        if (*readEnd >= 0) {
            close(*readEnd);
        }
        if (*writeEnd >= 0) {
            close(*writeEnd);
        }
        return false;
    }
    return true;
}

bool WriteAll(int descriptor, const void* bytes, std::size_t size) {
    const auto* at = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t written = write(descriptor, at, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // A pipe may take just part of the bytes: if 65536 of 100000 go through, the next round
        // writes the remaining 34464.
        at += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

ChildProcess::~ChildProcess() {
    // A child that was not waited for is ended and reaped here, which blocks until it has exited.
    // After Wait, m_pid is -1 and nothing is signalled.
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        Wait();
    }
}

bool ChildProcess::Start(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                         const Connections& connections, bool ownProcessGroup, std::string* error) {
    std::vector<std::string> argvStrings;
    argvStrings.push_back(program.string());
    argvStrings.insert(argvStrings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers are taken after argvStrings is complete, because growing the vector could move
    // the strings they point into.
    for (std::string& argument : argvStrings) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    // dup2 clears the close-at-exec flag on the child's number, while our own number closes at
    // exec. One of our descriptors may serve several numbers, as ffmpeg's messages do for 1 and 2.
    for (const auto& [child, ours] : connections) {
        posix_spawn_file_actions_adddup2(&actions, ours, child);
    }
    // The child starts with default signal handling, whatever we ignore (a broken pipe, for one).
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    short flags = POSIX_SPAWN_SETSIGDEF;
    if (ownProcessGroup) {
        flags |= POSIX_SPAWN_SETPGROUP;
        // Group 0 makes the child the leader of a new group numbered by its own process id. The
        // attribute takes effect only with the flag set above.
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    posix_spawnattr_setflags(&attributes, flags);
    const int result = posix_spawn(&m_pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (result != 0) {
        // posix_spawn returns the error number instead of setting errno, and may leave the process
        // id unspecified; -1 keeps Wait and the destructor from acting on it.
        m_pid = -1;
        *error = "cannot start " + program.string() + ": " + std::strerror(result);
        return false;
    }
    return true;
}

int ChildProcess::Wait(double* processorSeconds) {
    if (m_pid <= 0) {
        return -1;
    }
    int status = 0;
    rusage usage{};
    pid_t ended = -1;
    do {
        // wait4 reports the resource use of this one child along with its status.
        ended = wait4(m_pid, &status, 0, &usage);
    } while (ended < 0 && errno == EINTR);
    // Once the child is reaped its number can be reused, so it is forgotten before the destructor
    // could signal a stranger.
    m_pid = -1;
    if (ended < 0) {
        return -1;
    }
    if (processorSeconds != nullptr) {
        *processorSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    }
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    // A child killed by SIGTERM (15) gives 143, the way shells report it.
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

std::optional<std::string> RunForOutput(const std::filesystem::path& program,
                                        const std::vector<std::string>& arguments) {
    int readEnd = -1;
    int writeEnd = -1;
    if (!MakePipe(&readEnd, &writeEnd)) {
        return std::nullopt;
    }
    const int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
    ChildProcess child;
    std::string error;
    const bool started =
        child.Start(program, arguments, {{0, devNull}, {1, writeEnd}, {2, devNull}}, true, &error);
    // Our copy of the write end has to go before the loop below, or read would never report the
    // end of the output.
    close(writeEnd);
    close(devNull);
    std::string output;
    if (started) {
        char buffer[4096];
        // Reading to the end comes before Wait: a child that fills the pipe would block on its
        // write and never exit.
        for (;;) {
            const ssize_t got = read(readEnd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                break;
            }
            output.append(buffer, static_cast<std::size_t>(got));
        }
    }
    close(readEnd);
    // A nonzero exit code discards what was read, so a caller does not mistake partial output for
    // a full answer.
    if (!started || child.Wait() != 0) {
        return std::nullopt;
    }
    return output;
}

} // namespace capture
