#pragma once

#include <functional>
#include <thread>

namespace platform {

// Work started at construction that the caller waits for later: on a thread of its own where the
// platform gives threads, else run by Wait itself (a browser page runs on one thread). Wait, and the
// destructor, return once the work has ended.
class BackgroundWork {
public:
    explicit BackgroundWork(std::function<void()> work);
    ~BackgroundWork();
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;

    void Wait();

private:
    std::function<void()> m_work; // still to run here; empty once it has run or a thread has it
    std::thread m_thread;
};

} // namespace platform
