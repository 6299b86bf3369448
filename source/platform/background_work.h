#pragma once

#include <exception>
#include <functional>
#include <thread>

namespace platform {

// Work started at construction that the caller waits for later: on a thread of its own where the
// platform gives threads, else run by Wait itself (a browser page runs on one thread). Wait, and the
// destructor, return once the work has ended. An exception that leaves the work on its thread (an
// allocation that failed) is thrown again by Wait on the waiting thread, as if the work had run
// there; the destructor, which cannot throw, drops it.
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
    std::exception_ptr m_failure; // written by the thread, read after joining it
};

} // namespace platform
