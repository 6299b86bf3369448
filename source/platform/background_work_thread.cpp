#include "platform/background_work.h"

#include <system_error>
#include <utility>

namespace platform {

BackgroundWork::BackgroundWork(std::function<void()> work) : m_work(std::move(work)) {
    try {
        // The thread alone touches the work until Wait has joined it.
        m_thread = std::thread([this] { m_work(); });
    } catch (const std::system_error&) {
        // No thread to be had: Wait runs the work.
    }
}

BackgroundWork::~BackgroundWork() {
    Wait();
}

void BackgroundWork::Wait() {
    if (m_thread.joinable()) {
        m_thread.join();
        m_work = nullptr;
    } else if (m_work) {
        std::exchange(m_work, nullptr)();
    }
}

} // namespace platform
