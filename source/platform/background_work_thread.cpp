#include "platform/background_work.h"

#include <system_error>
#include <utility>

namespace platform {

BackgroundWork::BackgroundWork(std::function<void()> work) : m_work(std::move(work)) {
    try {
        // The thread alone touches the work and the failure until Wait has joined it. Nothing may
        // leave the thread's function (that ends the process): the failure waits for the caller.
        m_thread = std::thread([this] {
            try {
                m_work();
            } catch (...) {
                m_failure = std::current_exception();
            }
        });
    } catch (const std::system_error&) {
        // No thread to be had: Wait runs the work.
    }
}

BackgroundWork::~BackgroundWork() {
    // Nobody waits for the outcome any more: a failure of the work goes with it.
    try {
        Wait();
    } catch (...) {
    }
}

void BackgroundWork::Wait() {
    if (m_thread.joinable()) {
        m_thread.join();
        m_work = nullptr;
    } else if (m_work) {
        std::exchange(m_work, nullptr)();
    }
    if (m_failure) {
        std::rethrow_exception(std::exchange(m_failure, nullptr));
    }
}

} // namespace platform
