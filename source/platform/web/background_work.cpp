#include "platform/background_work.h"

#include <utility>

namespace platform {

// The page's module is built without threads (starting one would abort it): the work runs when it
// is waited for, and a failure of it leaves Wait as it would any call.
BackgroundWork::BackgroundWork(std::function<void()> work) : m_work(std::move(work)) {}

BackgroundWork::~BackgroundWork() {
    // Nobody waits for the outcome any more: a failure of the work goes with it, as on a thread.
    try {
        Wait();
    } catch (...) {
    }
}

void BackgroundWork::Wait() {
    if (m_work) {
        std::exchange(m_work, nullptr)();
    }
}

} // namespace platform
