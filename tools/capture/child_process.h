#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace capture {

// The executable `name` as the shell would find it on PATH; empty when there is none.
std::optional<std::filesystem::path> FindOnPath(std::string_view name);

// A program run beside ours with some of its descriptors connected to ours.
class ChildProcess {
public:
    // (descriptor in the child, descriptor of ours it is connected to); every other descriptor of
    // ours stays closed in the child, except standard error when it is not named.
    using Connections = std::vector<std::pair<int, int>>;

    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts `program` with `arguments` (without the program's name). With `ownProcessGroup` the
    // child does not receive the terminal's Ctrl-C: we decide when it ends. False with the reason.
    bool Start(const std::filesystem::path& program, const std::vector<std::string>& arguments,
               const Connections& connections, bool ownProcessGroup, std::string* error);
    // Waits for the child to end: its exit code (128 + signal when killed) and the processor time it
    // used, in seconds.
    int Wait(double* processorSeconds = nullptr);
    bool Running() const { return m_pid > 0; }
    pid_t ProcessId() const { return m_pid; }

private:
    pid_t m_pid = -1;
};

// Runs `program` to its end and gives what it wrote to standard output; empty on any failure.
std::optional<std::string> RunForOutput(const std::filesystem::path& program,
                                        const std::vector<std::string>& arguments);

// A pipe whose two ends are closed at exec, numbered above the standard descriptors.
bool MakePipe(int* readEnd, int* writeEnd);

// Writes all of `bytes`, riding over interrupted calls. False on any other failure (errno tells).
bool WriteAll(int descriptor, const void* bytes, std::size_t size);

} // namespace capture
